/*
 * Stores pictures in one public bucket under a folder named by the practice id and returns their
 * public addresses. Both upload paths check extension and bytes first and then share one storing
 * step. Deleting runs the other way: the address is turned back into a storage path, and only a
 * file directly in the practice's folder is accepted. Storage failures are logged for person
 * pictures and deletions, but reach the caller for practice pictures.
 */
#include "data/services/office/office_image_uploader.h"

#include "core/debug_log.h"
#include "data/services/backend/storage_client.h"
#include "utils/avatar_image_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <stdexcept>

namespace halvex {

OfficeImageUploader::OfficeImageUploader(BackendClient& client, OfficeIdProvider officeId, ImagePicker picker)
    : m_client(client), m_officeId(std::move(officeId)), m_picker(std::move(picker)) {}

QCoro::Task<std::optional<PickedImage>> OfficeImageUploader::pickImage() {
    if (!m_picker) co_return std::nullopt;
    std::optional<PickedImage> picked = co_await m_picker();
    // A pick without bytes is treated like no pick, so callers need not test for an empty picture.
    if (picked && picked->bytes.isEmpty()) {
        debugLog(u"❌ Bildauswahl: keine Bytes (Plattform nicht unterstuetzt?)"_qs);
        co_return std::nullopt;
    }
    co_return picked;
}

namespace {

// A fresh random name gives each stored picture a new address, so a cached copy of an older one is
// not shown in its place.
QString newFileName(const QString& extension) {
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + extension;
}

}  // namespace

QCoro::Task<QString> OfficeImageUploader::store(QString path, QByteArray bytes, QString contentType) {
    StorageClient storage(m_client);
    const QString bucket = QString::fromLatin1(kBucket);
    // The cache time is in seconds: 7 * 24 * 3600 = 604800.
    co_await storage.upload(bucket, path, bytes, {.contentType = contentType, .cacheControl = u"604800"_qs, .upsert = true});
    co_return storage.publicUrl(bucket, path);
}

QCoro::Task<std::optional<QString>> OfficeImageUploader::upload(QByteArray bytes, QString extension) {
    // The extension is checked first, so an unsupported one is refused without preparing the
    // bytes.
    const std::optional<PreparedOfficeImage> image =
        mimeForExtension(extension) ? prepareOfficeImage(bytes, extension) : std::nullopt;
    if (!image) {
        debugLog(u"❌ Bildformat wird nicht unterstuetzt — kein Upload."_qs);
        co_return std::nullopt;
    }
    try {
        const qint64 office = co_await m_officeId();
        // Name and content type both follow the prepared picture's extension, not the one passed
        // in; it must be one that mimeForExtension knows, as the result is dereferenced directly.
        co_return co_await store(QString::number(office) + u'/' + newFileName(image->extension), image->bytes,
                                 *mimeForExtension(image->extension));
    } catch (const std::exception& e) {
        debugLog(u"Bild konnte nicht hochgeladen werden: "_qs + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<QString> OfficeImageUploader::uploadPracticePicture(qint64 officeId, QString prefix, QByteArray bytes,
                                                                QString extension) {
    const std::optional<QString> type = mimeForExtension(extension);
    // Throws before anything is sent, so a refused picture leaves nothing in the bucket.
    if (!type || !decodesAsStoredPicture(bytes)) throw std::invalid_argument("Bildformat wird nicht unterstuetzt");
    // The type check ignores letter case, so the name is lowered here: practice 7, prefix "logo-"
    // and "PNG" give "7/office/logo-<uuid>.png". The extra folder keeps these files out of reach
    // of removeStored.
    const QString path = QString::number(officeId) + u"/office/"_qs + prefix + newFileName(extension.toLower());
    co_return co_await store(path, bytes, *type);
}

std::optional<QString> OfficeImageUploader::mimeForExtension(const QString& extension) {
    const QString e = extension.toLower();
    if (e == u"jpg" || e == u"jpeg") return u"image/jpeg"_qs;
    if (e == u"png" || e == u"webp" || e == u"gif") return u"image/"_qs + e;
    return std::nullopt;
}

QCoro::Task<void> OfficeImageUploader::removeStored(std::optional<QString> address) {
    if (!address) co_return;
    try {
        // The id lookup sits inside the try, so its failure too is only logged.
        const std::optional<QString> path = ownPath(*address, co_await m_officeId());
        if (!path) co_return;
        StorageClient storage(m_client);
        co_await storage.remove(QString::fromLatin1(kBucket), {*path});
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Altes Bild nicht gelöscht: "_qs + QString::fromUtf8(e.what()));
    }
}

std::optional<QString> OfficeImageUploader::ownPath(const QString& address, qint64 officeId) {
    const QString marker = u"/storage/v1/object/public/"_qs + QString::fromLatin1(kBucket) + u'/';
    const qsizetype at = address.indexOf(marker);
    if (at < 0) return std::nullopt;
    // Decoding comes before the checks, so an encoded slash ("%2F") is judged as the slash it
    // stands for.
    const QString path = QUrl::fromPercentEncoding(address.mid(at + marker.size()).toUtf8());
    // Allows no slash and a single dot. For practice 7, "7/ab-1.png" passes, while
    // "7/office/ab-1.png" and "7/../8/a.png" do not.
    static const QRegularExpression file(u"^[0-9A-Za-z-]+\\.[0-9a-z]{1,5}$"_qs);
    // The closing slash keeps practice 1 from matching "12/a.png".
    const QString folder = QString::number(officeId) + u'/';
    if (!path.startsWith(folder) || !file.match(path.mid(folder.size())).hasMatch()) return std::nullopt;
    return path;
}

QString OfficeImageUploader::extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "a.b.png" gives "png"; "logo" stays "logo", which mimeForExtension then refuses.
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

std::optional<PickedImage> OfficeImageUploader::readPickedFile(const QString& localPath) {
    QFile file(localPath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    // A file that cannot be opened and an empty one both arrive here without bytes.
    if (bytes.isEmpty()) {
        debugLog(u"❌ Bildauswahl: keine Bytes (Plattform nicht unterstuetzt?)"_qs);
        return std::nullopt;
    }
    return PickedImage{.bytes = std::move(bytes), .extension = extensionOf(QFileInfo(localPath).fileName())};
}

}  // namespace halvex
