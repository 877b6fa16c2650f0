#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace halvex {

// The complaints of a selection over the body figure: every stroke drawn 18 wide with round caps in
// a faint colour into an image of the item's size, so that overlapping strokes add up; a stroke of one
// point is a dot. The figure then masks the image (only its opaque pixels keep the strokes). Without
// the figure the strokes stand unmasked.
class StatisticBodyWidget : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // {x, y} in 0 … 1 of the figure, null between two strokes.
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeColorChanged)
    // The figure's file; an empty or unreadable one leaves the strokes unmasked.
    Q_PROPERTY(QString figure READ figure WRITE setFigure NOTIFY figureChanged)
public:
    explicit StatisticBodyWidget(QQuickItem* parent = nullptr);

    QVariantList points() const { return m_points; }
    void setPoints(const QVariantList& points);
    QColor strokeColor() const { return m_color; }
    void setStrokeColor(const QColor& color);
    QString figure() const { return m_figurePath; }
    void setFigure(const QString& path);

    // The strokes of the points at a size, masked when the figure is loaded.
    QImage render(const QSize& size) const;
    void paint(QPainter* painter) override;

    static constexpr qreal kStrokeWidth = 18;

Q_SIGNALS:
    void pointsChanged();
    void strokeColorChanged();
    void figureChanged();

private:
    QVariantList m_points;
    QColor m_color = QColor(0, 0, 0, 3);
    QString m_figurePath;
    QImage m_figure;
};

// The body figure as a silhouette: its opaque pixels in one colour.
class StatisticBodySilhouette : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QString figure READ figure WRITE setFigure NOTIFY figureChanged)
public:
    explicit StatisticBodySilhouette(QQuickItem* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QString figure() const { return m_figurePath; }
    void setFigure(const QString& path);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorChanged();
    void figureChanged();

private:
    QColor m_color = Qt::white;
    QString m_figurePath;
    QImage m_figure;
};

}  // namespace halvex
