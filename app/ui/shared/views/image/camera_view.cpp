#include "ui/shared/views/image/camera_view.h"

#include "core/debug_log.h"

#include <QBuffer>
#include <QPainter>

namespace halvex {
namespace {
std::shared_ptr<CameraDevice>& sharedDevice() {
    static std::shared_ptr<CameraDevice> device = std::make_shared<NoCameraDevice>();
    return device;
}
}  // namespace

void CameraView::setDevice(std::shared_ptr<CameraDevice> device) {
    sharedDevice() = device ? std::move(device) : std::make_shared<NoCameraDevice>();
}

std::shared_ptr<CameraDevice> CameraView::device() { return sharedDevice(); }

CameraView::CameraView(QQuickItem* parent) : QQuickPaintedItem(parent), m_device(sharedDevice()) {
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, &CameraView::pull);
    if (available()) {
        m_timer.start();
        pull();
    } else {
        debugLog(u"📷 Keine Kamera gefunden."_qs);
    }
}

void CameraView::pull() {
    QImage frame = m_device ? m_device->currentFrame() : QImage();
    if (frame.isNull()) return;
    m_frame = std::move(frame);
    update();
}

void CameraView::paint(QPainter* painter) {
    if (m_frame.isNull()) return;
    // Cover: the frame fills the view, cut at the longer side.
    const QSizeF target = size();
    QSizeF scaled = QSizeF(m_frame.size()).scaled(target, Qt::KeepAspectRatioByExpanding);
    const QRectF rect((target.width() - scaled.width()) / 2, (target.height() - scaled.height()) / 2, scaled.width(),
                      scaled.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, m_frame);
}

bool CameraView::capture() {
    pull();
    if (m_frame.isNull()) return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!m_frame.save(&buffer, "JPEG", 90)) return false;
    Q_EMIT captured(bytes);
    return true;
}

}  // namespace halvex
