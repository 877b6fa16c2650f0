/*
 * Paints an image held in memory, centred in the item. The setters store their value, signal it
 * and request a repaint; paint() works out the target rectangle from the item's current size.
 */
#include "ui/shared/views/pdf/pdf_image_item.h"

#include <QPainter>

namespace halvex {

PdfImageItem::PdfImageItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void PdfImageItem::setImage(const QImage& image) {
    m_image = image;
    Q_EMIT imageChanged();
    update();
}

void PdfImageItem::setCover(bool cover) {
    if (m_cover == cover) return;
    m_cover = cover;
    Q_EMIT coverChanged();
    update();
}

void PdfImageItem::setImageBytes(const QByteArray& bytes) { setImage(QImage::fromData(bytes)); }

void PdfImageItem::paint(QPainter* painter) {
    if (m_image.isNull() || width() <= 0 || height() <= 0) return;
    const QSizeF area(width(), height());
    // A 60 x 30 picture in a 100 x 100 item is drawn 100 x 50 from y = 25 when fitted, and 200 x
    // 100 from x = -50 when covering.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(area, m_cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2, scaled.width(),
                        scaled.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A covering picture reaches beyond the item, which would otherwise paint over its neighbours.
    if (m_cover) painter->setClipRect(QRectF(QPointF(0, 0), area));
    painter->drawImage(target, m_image);
}

}  // namespace halvex
