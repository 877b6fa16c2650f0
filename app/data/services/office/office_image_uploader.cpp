#include "data/services/office/office_image_uploader.h"

#include "core/debug_log.h"

#include <QFile>
#include <QFileInfo>

namespace halvex {

QString OfficeImageUploader::extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

std::optional<PickedImage> OfficeImageUploader::readPickedFile(const QString& localPath) {
    QFile file(localPath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    if (bytes.isEmpty()) {
        debugLog(u"❌ Bildauswahl: keine Bytes (Plattform nicht unterstuetzt?)"_qs);
        return std::nullopt;
    }
    return PickedImage{.bytes = std::move(bytes), .extension = extensionOf(QFileInfo(localPath).fileName())};
}

}  // namespace halvex
