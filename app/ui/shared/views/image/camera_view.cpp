/*
 * Runs one camera through a Qt capture session and hands its photos on as JPEG bytes. start()
 * wires camera and image capture into the session; capture() only asks for a picture, which
 * arrives later in deliver() and leaves as the captured signal. m_errorText is a lasting mark:
 * once set it is not cleared, ready() stays false and start() returns at once.
 */
#include "ui/shared/views/image/camera_view.h"

#include "core/debug_log.h"

#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaDevices>

namespace halvex {

namespace {

// The format of the highest resolution the camera offers (the high preset); a null format when it
// names none, which leaves the camera's own choice.
QCameraFormat highestResolution(const QCameraDevice& device) {
    QCameraFormat best;
    for (const QCameraFormat& f : device.videoFormats()) {
        const QSize s = f.resolution();
        const QSize b = best.resolution();
        // The first format replaces the null one; after that more pixels win, and at the same size
        // the higher frame rate. So 1920x1080 with 2073600 pixels beats 1280x720 with 921600. The
        // products are taken as qint64 so that large sizes cannot overflow int.
        if (best.isNull() || qint64(s.width()) * s.height() > qint64(b.width()) * b.height() ||
            (s == b && f.maxFrameRate() > best.maxFrameRate()))
            best = f;
    }
    return best;
}

}  // namespace

PlatformCamera::PlatformCamera(QObject* parent) : QObject(parent) {}

PlatformCamera::~PlatformCamera() {
    if (m_camera) m_camera->stop();
}

bool PlatformCamera::ready() const { return m_errorText.isEmpty() && m_camera && m_camera->isActive(); }

void PlatformCamera::setVideoOutput(QObject* output) {
    if (output == m_videoOutput) return;
    m_videoOutput = output;
    m_session.setVideoOutput(output);
    Q_EMIT videoOutputChanged();
}

void PlatformCamera::start() {
    // A second call neither replaces a running camera nor retries after an error.
    if (m_camera || !m_errorText.isEmpty()) return;
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty()) {
        debugLog(u"📷 Keine Kamera gefunden."_qs);
        m_errorText = u"Keine Kamera gefunden."_qs;
        Q_EMIT stateChanged();
        return;
    }
    const QCameraDevice device = cameras.first();
    m_camera = std::make_unique<QCamera>(device);
    if (const QCameraFormat format = highestResolution(device); !format.isNull()) m_camera->setCameraFormat(format);
    m_imageCapture = std::make_unique<QImageCapture>();
    // ready() is computed from the camera's active state, so bindings learn of a change only
    // through this forwarded signal. The connections are made before start() below so that an
    // error raised while starting still reaches fail().
    connect(m_camera.get(), &QCamera::activeChanged, this, &PlatformCamera::stateChanged);
    connect(m_camera.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& message) { fail(message); });
    connect(m_imageCapture.get(), &QImageCapture::imageCaptured, this,
            [this](int, const QImage& image) { deliver(image); });
    // One failed picture is only logged: the camera keeps running and errorText stays empty,
    // unlike an error of the camera itself.
    connect(m_imageCapture.get(), &QImageCapture::errorOccurred, this,
            [](int, QImageCapture::Error, const QString& message) {
                debugLog(u"❌ Foto konnte nicht aufgenommen werden: "_qs + message);
            });
    m_session.setCamera(m_camera.get());
    m_session.setImageCapture(m_imageCapture.get());
    debugLog(u"📷 Kamera wird gestartet: "_qs + device.description());
    m_camera->start();
}

void PlatformCamera::fail(const QString& detail) {
    debugLog(u"❌ Kamera nicht verfügbar: "_qs + detail);
    if (m_camera) m_camera->stop();
    // The platform's detail goes to the log only; the view gets this fixed text.
    m_errorText = u"Kamera nicht verfügbar."_qs;
    Q_EMIT stateChanged();
}

bool PlatformCamera::capture() {
    if (!ready() || !m_imageCapture || !m_imageCapture->isReadyForCapture()) return false;
    // A negative id means that the request was not accepted, so no picture will come for it.
    return m_imageCapture->capture() >= 0;
}

void PlatformCamera::deliver(const QImage& image) {
    if (image.isNull()) return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 90 of 100. If encoding fails nothing is emitted, and whoever waits for captured
    // hears nothing.
    if (!image.save(&buffer, "JPEG", 90)) {
        debugLog(u"❌ Foto konnte nicht gespeichert werden."_qs);
        return;
    }
    Q_EMIT captured(bytes);
}

}  // namespace halvex
