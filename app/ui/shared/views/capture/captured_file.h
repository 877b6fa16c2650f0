#pragma once

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QObject>
#include <QString>

namespace halvex {

// The bytes of a picture the user chose in a file dialog (a file URL or a local path); empty when the
// file cannot be read or exceeds kMaxBytes.
class CapturedFile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr qint64 kMaxBytes = 25 * 1024 * 1024;
    explicit CapturedFile(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QByteArray read(const QString& fileUrl);
    // A data URL of the bytes for an Image.
    Q_INVOKABLE QString dataUrl(const QByteArray& bytes);
};

}  // namespace halvex
