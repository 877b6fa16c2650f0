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
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        if (antialiasing())
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
        painter.scale(qreal(pixels.width()) / itemSize.width(), qreal(pixels.height()) / itemSize.height());
        paint(&painter);
    }
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (!node) {
        node = w->createImageNode();
        node->setOwnsTexture(true);
    }
    // The node deletes the texture it held before.
    node->setTexture(w->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel));
    node->setRect(QRectF(QPointF(0, 0), itemSize));
    node->setSourceRect(QRectF(QPointF(0, 0), pixels));
    node->setFiltering(QSGTexture::Nearest);
    return node;
}

}  // namespace halvex
