#include "ui/shared/layout/raster_painted_item.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

namespace halvex {

RasterPaintedItem::RasterPaintedItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void RasterPaintedItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) update();
}

QSGNode* RasterPaintedItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    // Sized and scaled as QQuickPaintedItem sizes and scales its picture: the item's size rounded to whole
    // pixels, times the device pixel ratio.
    QQuickWindow* w = window();
    const QSize itemSize(qRound(width()), qRound(height()));
    if (!w || itemSize.isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    const QSize pixels = itemSize * w->effectiveDevicePixelRatio();
    const qreal sx = qreal(pixels.width()) / itemSize.width(), sy = qreal(pixels.height()) / itemSize.height();
    // The painted part in whole pixels of the full picture: painted at that offset, its pixels are the
    // full picture's.
    const QRectF area = paintedArea();
    const QRect part = QRectF(area.x() * sx, area.y() * sy, area.width() * sx, area.height() * sy).toAlignedRect()
                           .intersected(QRect(QPoint(0, 0), pixels));
    if (area.isEmpty() || part.isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        if (antialiasing())
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
        painter.translate(-part.x(), -part.y());
        painter.scale(sx, sy);
        paint(&painter);
    }
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (!node) {
        node = w->createImageNode();
        node->setOwnsTexture(true);
    }
    // The node deletes the texture it held before.
    node->setTexture(w->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel));
    node->setRect(QRectF(part.x() / sx, part.y() / sy, part.width() / sx, part.height() / sy));
    node->setSourceRect(QRectF(QPointF(0, 0), part.size()));
    node->setFiltering(QSGTexture::Nearest);
    return node;
}

}  // namespace halvex
