#pragma once

#include "ui/shared/layout/raster_painted_item.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace halvex {

// The painters of the timeline: each repaints only when one of its inputs takes a new value.
class TimelinePainterBase : public RasterPaintedItem {
    Q_OBJECT
public:
    explicit TimelinePainterBase(QQuickItem* parent = nullptr);
    int paintCount() const { return m_paintCount; }

Q_SIGNALS:
    void inputsChanged();

protected:
    template <typename T>
    void set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        update();
        Q_EMIT inputsChanged();
    }
    void countPaint() { ++m_paintCount; }

private:
    int m_paintCount = 0;
};

// Hour lines (not at the top or bottom edge) and sub-hour lines right of the time column, and the day
// separators over the full height, all 1 pixel wide.
class TimelineGridPainter : public TimelinePainterBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal timeColumnWidth MEMBER m_timeColumnWidth WRITE setTimeColumnWidth NOTIFY inputsChanged)
    Q_PROPERTY(qreal dayWidth MEMBER m_dayWidth WRITE setDayWidth NOTIFY inputsChanged)
    Q_PROPERTY(int dayCount MEMBER m_dayCount WRITE setDayCount NOTIFY inputsChanged)
    Q_PROPERTY(qreal hourHeight MEMBER m_hourHeight WRITE setHourHeight NOTIFY inputsChanged)
    Q_PROPERTY(int hours MEMBER m_hours WRITE setHours NOTIFY inputsChanged)
    Q_PROPERTY(QColor hourLineColor MEMBER m_hourLineColor WRITE setHourLineColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor subLineColor MEMBER m_subLineColor WRITE setSubLineColor NOTIFY inputsChanged)
    Q_PROPERTY(int linesPerHour MEMBER m_linesPerHour WRITE setLinesPerHour NOTIFY inputsChanged)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
public:
    using TimelinePainterBase::TimelinePainterBase;
    void setTimeColumnWidth(qreal v) { set(m_timeColumnWidth, v); }
    void setDayWidth(qreal v) { set(m_dayWidth, v); }
    void setDayCount(int v) { set(m_dayCount, v); }
    void setHourHeight(qreal v) { set(m_hourHeight, v); }
    void setHours(int v) { set(m_hours, v); }
    void setHourLineColor(const QColor& v) { set(m_hourLineColor, v); }
    void setSubLineColor(const QColor& v) { set(m_subLineColor, v); }
    void setLinesPerHour(int v) { set(m_linesPerHour, v); }
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void painted();

private:
    qreal m_timeColumnWidth = 0;
    qreal m_dayWidth = 0;
    int m_dayCount = 0;
    qreal m_hourHeight = 60;
    int m_hours = 0;
    QColor m_hourLineColor;
    QColor m_subLineColor;
    int m_linesPerHour = 1;
};

// The day separators continued over the height of the item (the strip in the header above the grid).
class TimelineOvershootPainter : public TimelinePainterBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal timeColumnWidth MEMBER m_timeColumnWidth WRITE setTimeColumnWidth NOTIFY inputsChanged)
    Q_PROPERTY(qreal dayWidth MEMBER m_dayWidth WRITE setDayWidth NOTIFY inputsChanged)
    Q_PROPERTY(int dayCount MEMBER m_dayCount WRITE setDayCount NOTIFY inputsChanged)
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY inputsChanged)
public:
    using TimelinePainterBase::TimelinePainterBase;
    void setTimeColumnWidth(qreal v) { set(m_timeColumnWidth, v); }
    void setDayWidth(qreal v) { set(m_dayWidth, v); }
    void setDayCount(int v) { set(m_dayCount, v); }
    void setColor(const QColor& v) { set(m_color, v); }
    void paint(QPainter* painter) override;

private:
    qreal m_timeColumnWidth = 0;
    qreal m_dayWidth = 0;
    int m_dayCount = 0;
    QColor m_color;
};

// The current-time line: 2 pixels wide from (x, y) to the right edge, with a dot of radius 8 at (x, y).
class TimelineLiveLinePainter : public TimelinePainterBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal lineX MEMBER m_x WRITE setLineX NOTIFY inputsChanged)
    Q_PROPERTY(qreal lineY MEMBER m_y WRITE setLineY NOTIFY inputsChanged)
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY inputsChanged)
public:
    using TimelinePainterBase::TimelinePainterBase;
    void setLineX(qreal v) { set(m_x, v); }
    void setLineY(qreal v) { set(m_y, v); }
    void setColor(const QColor& v) { set(m_color, v); }
    void paint(QPainter* painter) override;
    // The band of the line and its dot.
    QRectF paintedArea() const override;

private:
    qreal m_x = 0;
    qreal m_y = 0;
    QColor m_color;
};

}  // namespace halvex
