#pragma once

#include "ui/shared/view_model/qml_answer.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

// The bytes of a picture the user chose in a file dialog (a file URL or a local path), and the first
// page of a chosen PDF as PNG.
class CapturedFile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr qint64 kMaxBytes = 25 * 1024 * 1024;
    static constexpr qreal kPdfDpi = 200;
    explicit CapturedFile(QObject* parent = nullptr) : QObject(parent) {}
    // The file's bytes; undefined when it cannot be read, is empty or exceeds kMaxBytes.
    Q_INVOKABLE QVariant read(const QString& fileUrl);
    // An uploaded file as an image: {bytes} for a picture (handed over unchecked) or a PDF's first page
    // as PNG, {error: "unreadable"} for a file without bytes, {error: "pdf"} for a PDF that does not render.
    Q_INVOKABLE QmlAnswer* readUpload(const QString& fileUrl);
    // A data URL of the bytes for an Image.
    Q_INVOKABLE QString dataUrl(const QByteArray& bytes);

    // What readUpload answers.
    static QCoro::Task<QVariantMap> upload(QString fileUrl);
    // At least five bytes beginning with "%PDF-".
    static bool isPdf(const QByteArray& bytes);
    // The first page rasterised at kPdfDpi as PNG; none when no page comes out.
    static QCoro::Task<std::optional<QByteArray>> firstPageAsImage(QByteArray pdf);
};

}  // namespace halvex
