/*
 * Draws the timeline's hour and day lines, the day lines continued in a second item, and the
 * current-time line. The lines are filled rectangles without antialiasing, which the base
 * constructor turns off; the live line turns it on for its round dot. Each paint() counts itself
 * first, and the grid then emits painted(), the notifier of its paintCount property.
 */
#include "ui/shared/views/calendar/timeline_painters.h"

#include <QPainter>

namespace halvex {

TimelinePainterBase::TimelinePainterBase(QQuickItem* parent) : RasterPaintedItem(parent) { setAntialiasing(false); }

namespace {

// A crisp 1-pixel line: filled as a rectangle on the pixel row or column.
void hLine(QPainter* p, qreal x0, qreal x1, qreal y, const QColor& c) { p->fillRect(QRectF(x0, y, x1 - x0, 1), c); }
void vLine(QPainter* p, qreal x, qreal y0, qreal y1, const QColor& c) { p->fillRect(QRectF(x, y0, 1, y1 - y0), c); }

}  // namespace

void TimelineGridPainter::paint(QPainter* p) {
    countPaint();
    const qreal right = width();
    for (int i = 0; i < m_hours; ++i) {
        const qreal y = i * m_hourHeight;
        if (i > 0) hLine(p, m_timeColumnWidth, right, y, m_hourLineColor);
        // Starts at 1 because 0 is the hour's own line: with m_hourHeight 60 and m_linesPerHour 4
        // the lines lie 15, 30 and 45 below y. At 1 or less the loop never runs, so a count of
        // zero is never divided by.
        for (int j = 1; j < m_linesPerHour; ++j)
            hLine(p, m_timeColumnWidth, right, y + j * m_hourHeight / m_linesPerHour, m_subLineColor);
    }
    for (int i = 0; i <= m_dayCount; ++i) vLine(p, m_timeColumnWidth + i * m_dayWidth, 0, height(), m_hourLineColor);
    Q_EMIT painted();
}

void TimelineOvershootPainter::paint(QPainter* p) {
    countPaint();
    for (int i = 0; i <= m_dayCount; ++i) vLine(p, m_timeColumnWidth + i * m_dayWidth, 0, height(), m_color);
}

void TimelineLiveLinePainter::paint(QPainter* p) {
    countPaint();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->fillRect(QRectF(m_x, m_y - 1, width() - m_x, 2), m_color);
    p->setPen(Qt::NoPen);
    p->setBrush(m_color);
    p->drawEllipse(QPointF(m_x, m_y), 8, 8);
}

QRectF TimelineLiveLinePainter::paintedArea() const {
    // The dot's radius and a pixel of its antialiased edge around the line.
    constexpr qreal reach = 9;
    // The width adds reach back, so the band still ends at the item's right edge: (m_x - 9) +
    // (width() - m_x + 9) = width().
    return QRectF(m_x - reach, m_y - reach, width() - m_x + reach, 2 * reach);
}

}  // namespace halvex
