#include "ui/shared/views/capture/captured_file.h"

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

QString CapturedFile::dataUrl(const QByteArray& bytes) {
    return u"data:image;base64,"_qs + QString::fromLatin1(bytes.toBase64());
}

}  // namespace halvex
