#pragma once

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QImage>
#include <QMediaCaptureSession>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

#include <memory>

class QCamera;
class QImageCapture;

namespace halvex {

// The platform camera of the camera view: the first camera of the machine at its highest resolution,
// without audio, previewed in a VideoOutput, one photo at a time handed over as JPEG bytes. It looks
// for cameras once, when it is created; without one `errorText` says so, and any failure of starting
// the camera gives "Kamera nicht verfügbar.". The camera stops when the object goes.
class PlatformCamera : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
public:
    explicit PlatformCamera(QObject* parent = nullptr);
    ~PlatformCamera() override;

    void classBegin() override {}
    void componentComplete() override { start(); }

    QString errorText() const { return m_errorText; }
    // A started camera: the preview shows and pictures can be taken.
    bool ready() const;
    QObject* videoOutput() const { return m_videoOutput; }
    void setVideoOutput(QObject* output);

    // Takes a picture; it arrives as `captured`. False when the camera is not ready.
    Q_INVOKABLE bool capture();
    // A taken picture: emits `captured` with it as JPEG (the image capture's signal lands here).
    void deliver(const QImage& image);

Q_SIGNALS:
    void stateChanged();
    void videoOutputChanged();
    void captured(const QByteArray& bytes);

private:
    void start();
    void fail(const QString& detail);

    QMediaCaptureSession m_session;
    std::unique_ptr<QImageCapture> m_imageCapture;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QObject> m_videoOutput;
    QString m_errorText;
};

}  // namespace halvex
