/*
 * Draws two QML items: strokes over a body figure, and the figure filled with one colour. Their
 * setters store a value, emit the change signal and call update(), so the next paint reads the
 * stored members. Both cut by the figure's alpha in an image of their own first, because doing it
 * on the target painter would also erase what is already painted there. A null figure image stands
 * for no figure: the strokes then stay whole, while the silhouette paints nothing.
 */
#include "ui/office/screens/statistics/complaints/statistic_body_widget.h"

#include <QPainter>

namespace halvex {

namespace {

QImage loadFigure(const QString& path) {
    if (path.isEmpty()) return {};
    // QImage opens Qt resources by ":/" paths, not by URL. mid(3) drops "qrc" and keeps the colon:
    // "qrc:/a.png" becomes ":/a.png".
    QImage image(path.startsWith(u"qrc:") ? path.mid(3) : path);
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

StatisticBodyWidget::StatisticBodyWidget(QQuickItem* parent) : QQuickPaintedItem(parent) {}

// Does not compare first, unlike the other setters, so an equal list notifies and repaints too.
void StatisticBodyWidget::setPoints(const QVariantList& points) {
    m_points = points;
    Q_EMIT pointsChanged();
    update();
}

void StatisticBodyWidget::setStrokeColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    Q_EMIT strokeColorChanged();
    update();
}

// Decodes the file once per path, so painting does no file access. Setting the same path again
// does not reload it.
void StatisticBodyWidget::setFigure(const QString& path) {
    if (path == m_figurePath) return;
    m_figurePath = path;
    m_figure = loadFigure(path);
    Q_EMIT figureChanged();
    update();
}

QImage StatisticBodyWidget::render(const QSize& size) const {
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    // An empty size gives a null image, on which no QPainter can be opened.
    if (size.isEmpty()) return layer;
    std::vector<std::optional<QPointF>> scaled;
    scaled.reserve(std::size_t(m_points.size()));
    for (const QVariant& v : m_points) {
        if (v.isNull() || !v.isValid()) {
            // The empty entry keeps its place, so the points on either side are not joined.
            scaled.emplace_back();
            continue;
        }
        const QVariantMap p = v.toMap();
        scaled.emplace_back(QPointF(p.value(u"x"_qs).toDouble() * size.width(), p.value(u"y"_qs).toDouble() * size.height()));
    }
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPen pen(m_color, kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Each segment and dot on its own, so that the faint colour adds up where strokes overlap.
    for (std::size_t i = 0; i < scaled.size(); ++i) {
        // A, B, gap, C gives the line A–B, nothing more at B since it has a previous point, and a
        // dot at C.
        if (!scaled[i]) continue;
        const bool next = i + 1 < scaled.size() && scaled[i + 1];
        const bool previous = i > 0 && scaled[i - 1];
        if (next)
            painter.drawLine(*scaled[i], *scaled[i + 1]);
        else if (!previous)
            painter.drawPoint(*scaled[i]);
    }
    if (!m_figure.isNull()) {
        // DestinationIn keeps the strokes' colour and multiplies their alpha by that of the
        // figure, stretched here to the whole size.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), m_figure);
    }
    return layer;
}

void StatisticBodyWidget::paint(QPainter* painter) {
    const QSize size{int(width()), int(height())};
    painter->drawImage(QPointF(0, 0), render(size));
}

StatisticBodySilhouette::StatisticBodySilhouette(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void StatisticBodySilhouette::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void StatisticBodySilhouette::setFigure(const QString& path) {
    if (path == m_figurePath) return;
    m_figurePath = path;
    m_figure = loadFigure(path);
    Q_EMIT figureChanged();
    update();
}

void StatisticBodySilhouette::paint(QPainter* painter) {
    if (m_figure.isNull()) return;
    // Tinted at the figure's own resolution and scaled only when drawn.
    QImage tinted(m_figure.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(m_color);
    QPainter p(&tinted);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, m_figure);
    p.end();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), tinted);
}

}  // namespace halvex
