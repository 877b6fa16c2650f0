#pragma once

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace halvex {

// The state of the identity-document scanner dialog: the captured image (shown while it is
// analysed), the mirror check through the backend before the image is handed on, and the display
// mirroring the user toggles. It lives inside the dialog: a dialog closed during the mirror check
// hands nothing on.
class PatientScannerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool analysing READ analysing NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(bool mirroredDisplay READ mirroredDisplay WRITE setMirroredDisplay NOTIFY changed)
public:
    using MirrorCheck = std::function<QCoro::Task<QByteArray>(QByteArray)>;

    explicit PatientScannerController(QObject* parent = nullptr);

    bool analysing() const { return !m_image.isEmpty(); }
    QString imageUrl() const;
    const QByteArray& capturedImage() const { return m_image; }
    bool mirroredDisplay() const { return m_mirrored; }
    void setMirroredDisplay(bool value);
    Q_INVOKABLE void toggleMirror() { setMirroredDisplay(!m_mirrored); }

    // The capture tabs' image: shown at once, checked for mirroring, then delivered (once per dialog).
    Q_INVOKABLE void capture(const QByteArray& bytes);

    // The check every controller uses; the backend's mirror detection when unset.
    static void setMirrorCheck(MirrorCheck check);

Q_SIGNALS:
    void changed();
    // The image to process: the captured one, or its flipped copy when the check found it mirrored.
    void delivered(const QByteArray& bytes);

private:
    QCoro::Task<void> checkAndDeliver(QByteArray bytes);

    QByteArray m_image;
    bool m_mirrored = false;
};

}  // namespace halvex
