#pragma once

#include "ui/shared/view_model/qml_answer.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

namespace halvex {

// The bytes of a picture the user chose in a file dialog (a file URL or a local path); undefined when
// the file cannot be read, is empty or exceeds kMaxBytes.
class CapturedFile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr qint64 kMaxBytes = 25 * 1024 * 1024;
    explicit CapturedFile(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QVariant read(const QString& fileUrl);
    // An image file's bytes, or the first page of a PDF rendered as PNG; undefined as with read() and
    // for a PDF that does not render.
    Q_INVOKABLE QmlAnswer* readImage(const QString& fileUrl);
    // A data URL of the bytes for an Image.
    Q_INVOKABLE QString dataUrl(const QByteArray& bytes);
};

}  // namespace halvex
