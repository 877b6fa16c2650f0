#pragma once

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QTimer>

#include <memory>

namespace halvex {

// The device camera as the camera view needs it: whether one is there and its current frame.
class CameraDevice {
public:
    virtual ~CameraDevice() = default;
    virtual bool isAvailable() const = 0;
    // The newest frame; null when none has arrived yet.
    virtual QImage currentFrame() = 0;
};

// What the machine offers when no camera driver is built in: no camera.
class NoCameraDevice : public CameraDevice {
public:
    bool isAvailable() const override { return false; }
    QImage currentFrame() override { return {}; }
};

// The live camera picture (the view paints the newest frame, about 30 times a second) and the
// capture of one photo as JPEG bytes. Without a camera it paints nothing and `available` is false.
class CameraView : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(CameraPreview)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
public:
    explicit CameraView(QQuickItem* parent = nullptr);

    // The process-wide camera; tests put a device of their own in (none: no camera).
    static void setDevice(std::shared_ptr<CameraDevice> device);
    static std::shared_ptr<CameraDevice> device();

    bool available() const { return m_device && m_device->isAvailable(); }
    void paint(QPainter* painter) override;
    // Emits `captured` with the current frame as JPEG; false without a frame.
    Q_INVOKABLE bool capture();

Q_SIGNALS:
    void availableChanged();
    void captured(const QByteArray& bytes);

private:
    void pull();
    std::shared_ptr<CameraDevice> m_device;
    QImage m_frame;
    QTimer m_timer;
};

}  // namespace halvex
