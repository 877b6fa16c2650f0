#include "ui/shared/views/qr/form_qr_code.h"

#include "data/billing/money/payment_qr.h"

#include <QPainter>

namespace halvex {

FormQrCode::FormQrCode(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setImplicitSize(200, 200);
    setAntialiasing(false);
}

void FormQrCode::setUrl(const QString& url) {
    if (url == m_url) return;
    m_url = url;
    m_modules = moduleImage(url, m_moduleColor);
    Q_EMIT urlChanged();
    update();
}

void FormQrCode::setModuleColor(const QColor& color) {
    if (color == m_moduleColor) return;
    m_moduleColor = color;
    m_modules = moduleImage(m_url, m_moduleColor);
    Q_EMIT moduleColorChanged();
    update();
}

QImage FormQrCode::moduleImage(const QString& url, const QColor& color) {
    if (url.isEmpty()) return {};
    const QImage code = qrCodeImage(url, 1);
    if (code.isNull()) return {};
    QImage out(code.size(), QImage::Format_ARGB32);
    for (int y = 0; y < code.height(); ++y)
        for (int x = 0; x < code.width(); ++x)
            out.setPixel(x, y, qGray(code.pixel(x, y)) < 128 ? color.rgba() : qRgba(0, 0, 0, 0));
    return out;
}

QImage FormQrCode::render(const QString& url, int size) {
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QImage modules = moduleImage(url);
    if (modules.isNull()) return out;
    QPainter p(&out);
    p.drawImage(QRect(0, 0, size, size), modules);
    return out;
}

void FormQrCode::paint(QPainter* painter) {
    if (m_modules.isNull()) return;
    const qreal side = std::min(width(), height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_modules);
}

}  // namespace halvex
