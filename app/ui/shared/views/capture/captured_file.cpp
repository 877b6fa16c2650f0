#include "ui/shared/views/capture/captured_file.h"

#include "data/services/pdf/pdf_raster.h"

#include <QFile>
#include <QUrl>

namespace halvex {

QVariant CapturedFile::read(const QString& fileUrl) {
    const QUrl url(fileUrl);
    const QString path = url.isLocalFile() ? url.toLocalFile() : fileUrl;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes) return {};
    const QByteArray bytes = file.read(kMaxBytes);
    return bytes.isEmpty() ? QVariant() : QVariant(bytes);
}

QmlAnswer* CapturedFile::readImage(const QString& fileUrl) {
    return QmlAnswer::of([](QVariant read) -> QCoro::Task<QVariant> {
        if (!read.isValid()) co_return QVariant();
        const QByteArray bytes = read.toByteArray();
        if (!bytes.startsWith("%PDF")) co_return bytes;
        try {
            co_return QVariant(co_await renderPdfPageAsPng(bytes, 0, 150));
        } catch (...) {
            co_return QVariant();
        }
    }(read(fileUrl)));
}

QString CapturedFile::dataUrl(const QByteArray& bytes) {
    return u"data:image;base64,"_qs + QString::fromLatin1(bytes.toBase64());
}

}  // namespace halvex
