/*
 * Lets the user pick a practice picture, stores it and links its address in the practice's
 * `office` row. Both kinds of picture run through one coroutine and differ in column, file name
 * prefix and log label. The file is stored before the row is written, so a failed upload leaves
 * the old link in place. Exceptions derived from std::exception end there as a log line and false,
 * and a separate function turns that result into the toast text.
 */
#include "data/services/office/office_pictures.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/office/office_image_uploader.h"

namespace halvex {

// The object keeps plain references to both services, so it must not be used after they are gone.
std::shared_ptr<OfficePictures> OfficePictures::fromRegistry() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (!registry.isReady<OfficeImageUploader>() || !registry.isReady<BackendClient>()) return nullptr;
    return std::make_shared<OfficePictures>(registry.get<BackendClient>(), registry.get<OfficeImageUploader>());
}

// A picture other than the invoice logo gets the general wording, and so would a new enum value.
QString officePictureToast(OfficePicture picture, bool uploaded) {
    if (picture == OfficePicture::invoiceLogo)
        return uploaded ? u"Logo hochgeladen."_qs : u"Logo konnte nicht hochgeladen werden."_qs;
    return uploaded ? u"Bild hochgeladen."_qs : u"Bild konnte nicht hochgeladen werden."_qs;
}

QCoro::Task<bool> OfficePictures::pickAndUpload(OfficePicture picture, qint64 officeId) {
    if (picture == OfficePicture::invoiceLogo)
        co_return co_await pickAndUploadImageField(u"invoice logo"_qs, u"invoice_logo_url"_qs, officeId, u"invoice_logo_"_qs);
    co_return co_await pickAndUploadImageField(u"office image"_qs, u"image_url"_qs, officeId, QString());
}

// The texts are taken by value, so the coroutine owns them while it is suspended.
QCoro::Task<bool> OfficePictures::pickAndUploadImageField(QString label, QString column, qint64 officeId,
                                                          QString fileNamePrefix) {
    debugLog(u"🖼️ Selecting "_qs + label + u" for upload (officeId="_qs + QString::number(officeId) + u")..."_qs);
    try {
        const std::optional<PickedImage> picked = co_await m_images.pickImage();
        if (!picked) {
            debugLog(u"ℹ️ Office image selection canceled."_qs);
            co_return false;
        }
        const QString address =
            co_await m_images.uploadPracticePicture(officeId, fileNamePrefix, picked->bytes, picked->extension);
        debugLog(u"✅ "_qs + label + u" uploaded successfully: "_qs + address);
        // Only the id comes back: it tells whether the update reached the row.
        const Json rows = co_await m_client.from(u"office"_qs)
                              .update(Json{{column.toStdString(), address.toStdString()}})
                              .eq(u"id"_qs, officeId)
                              .select(u"id"_qs)
                              .rows();
        // An update whose filter matches no row comes back as an empty list and not as an error.
        // The throw leads to the handler below, so this case also ends as false.
        if (!rows.is_array() || rows.empty()) throw std::runtime_error("no practice row updated");
        debugLog(u"✅ "_qs + label + u" URL updated."_qs);
        co_return true;
    } catch (const std::exception& e) {
        debugLog(u"Bild konnte nicht hochgeladen werden: "_qs + QString::fromUtf8(e.what()));
        co_return false;
    }
}

}  // namespace halvex
