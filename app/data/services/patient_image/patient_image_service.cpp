/*
 * Stores a patient's photos, videos and documents as a file in storage plus a row in the backend,
 * and keeps the local cache in step. New media go through upload, row insert and cache write in
 * that order; a deletion marks the row first and removes the file afterwards. File removals that
 * fail are remembered and tried again after a later successful load or removal. Loading and
 * retrying can outlive the service, so they hold a weak token and check it after waiting, before
 * using members again.
 */
#include "data/services/patient_image/patient_image_service.h"

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/database/daos/patient_image_dao.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/storage_client.h"
#include "data/services/office/office_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "utils/avatar_image_utils.h"

#include <QUuid>

#include <memory>
#include <set>
#include <stdexcept>

namespace halvex {

namespace {

const QString kTable = u"patient_images"_qs;
const QString kBucket = u"images"_qs;

// Practice 7 and patient 12 give "patients/7/12"; callers append a slash and a file name.
QString basePath(qint64 officeId, qint64 patientId) {
    return u"patients/"_qs + QString::number(officeId) + u'/' + QString::number(patientId);
}

// An older backend answers an insert naming "media_type" with its unknown-column error.
bool isUnknownMediaTypeColumn(const BackendException& e) {
    // The code alone is not enough, since another unknown column gives the same one; the message
    // has to name media_type too.
    const bool unknownColumn = e.code == u"PGRST204"_qs || e.code == u"42703"_qs;
    return unknownColumn && e.message.contains(u"media_type"_qs);
}

// Throws when the service has gone while its coroutine waited; touches nothing of the service.
void checkAlive(const std::weak_ptr<bool>& alive) {
    // The caller must pass a copy of the token taken before its first wait, because the member
    // itself disappears with the service.
    if (alive.expired()) throw std::runtime_error("patient image service closed");
}

}  // namespace

// Does nothing without an entity service or without an id, so callers can pass an optional id
// straight on.
void PatientImageServiceImpl::noteWrite(const std::optional<qint64>& id) {
    if (m_deps.entities && id) m_deps.entities->noteLocalWrites(kTable, {*id});
}

QCoro::Task<Json> PatientImageServiceImpl::insertRow(Json row, std::optional<QString> mediaType, QString operation) {
    if (!mediaType) co_return co_await m_deps.client.from(kTable).insert(row).select().single().rows();
    // The type goes into a copy, which leaves the original row ready for the second insert.
    Json withType = row;
    withType["media_type"] = mediaType->toStdString();
    try {
        co_return co_await m_deps.client.from(kTable).insert(withType).select().single().rows();
    } catch (const BackendException& e) {
        // Other errors, such as a refused or broken request, go to the caller and are not answered
        // with a second insert.
        if (!isUnknownMediaTypeColumn(e)) throw;
    }
    // The second insert stands after the handler because C++ does not allow co_await inside a
    // catch block.
    debugLog(u"⚠️ "_qs + operation + u": the backend has no media_type column, storing the row without it"_qs);
    co_return co_await m_deps.client.from(kTable).insert(row).select().single().rows();
}

// Shared by photos and videos. It lets exceptions through, and a step that throws keeps the later
// ones from running: no row without an uploaded file, and no cache entry without a backend row.
// Turning a failure into an empty result is the caller's part.
QCoro::Task<PatientImage> PatientImageServiceImpl::storeMedia(qint64 officeId, qint64 patientId, QString path,
                                                              QByteArray bytes, QString contentType,
                                                              std::optional<QString> mediaType, QString operation) {
    StorageClient storage(m_deps.client);
    // The storage client enciphers the bytes where the path calls for it (bytesForUpload).
    co_await storage.upload(kBucket, path, bytes, {.contentType = contentType, .cacheControl = u"3600"_qs, .upsert = false});
    Json row = {{"office_id", officeId},
                {"patient_id", patientId},
                {"title", nullptr},
                {"note", nullptr},
                {"image_path", path.toStdString()},
                {"image_url", storage.publicUrl(kBucket, path).toStdString()}};
    // The row is encrypted before insertRow adds media_type, so the type is sent as plain text.
    row = FieldCrypto::instance().encryptEntityJson(kTable, std::move(row));
    // The image is built from the row the backend returns, not from the one sent, so it carries
    // the id assigned there.
    PatientImage image = PatientImage::fromJson(co_await insertRow(std::move(row), std::move(mediaType), std::move(operation)));
    co_await m_deps.dao.insertOrUpdate(image);
    noteWrite(image.id);
    co_return image;
}

// Scales down to the side limit and re-encodes: a 3200 by 1001 photo comes out as 1600 by 501.
QByteArray PatientImageServiceImpl::compressImage(const QByteArray& bytes) {
    return compressAvatarImage(bytes, kMaxPhotoSide);
}

QString PatientImageServiceImpl::videoExtension(const QString& extension) {
    QString out;
    for (const QChar c : extension.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out += c;
        // The length counts kept characters, not those read: "webm123" ends as "webm1", while
        // "m.4.v" still gives "m4v".
        if (out.size() == 5) break;
    }
    return out;
}

Stream<std::vector<PatientImage>> PatientImageServiceImpl::observeImagesForPatient(qint64 patientId) {
    return m_deps.dao.observeByPatientId(patientId);
}

QCoro::Task<std::optional<PatientImage>> PatientImageServiceImpl::createImage(QByteArray bytes, qint64 patientId) {
    // Stands outside the try block, so a failed practice lookup reaches the caller as an
    // exception, while a failure in encoding, uploading or storing gives an empty result.
    const qint64 officeId = co_await m_deps.office().getOfficeId();
    const QString base = basePath(officeId, patientId);
    std::optional<PatientImage> stored;
    try {
        const QByteArray jpeg = compressImage(bytes);
        const QString path = base + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".jpg"_qs;
        // Without a media type insertRow sends the row as it is, in a single attempt.
        stored = co_await storeMedia(officeId, patientId, path, jpeg, u"image/jpeg"_qs, std::nullopt, u"createImage"_qs);
    } catch (...) {
        // The caller shows its own message; a file already uploaded stays.
        stored.reset();
    }
    co_return stored;
}

QCoro::Task<std::optional<PatientImage>> PatientImageServiceImpl::createVideo(QByteArray bytes, QString extension,
                                                                              qint64 patientId) {
    const qint64 officeId = co_await m_deps.office().getOfficeId();
    const QString base = basePath(officeId, patientId);
    std::exception_ptr error;
    std::optional<PatientImage> stored;
    try {
        // Only letters and digits reach the storage path.
        const QString ext = videoExtension(extension);
        // An extension such as "..//" has nothing left after filtering. Throwing here, before the
        // upload, turns it into a logged failure with an empty result.
        if (ext.isEmpty()) throw std::invalid_argument("the video has no usable file extension");
        const QString path = base + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + ext;
        const QString contentType = ext == u"mov" ? u"video/quicktime"_qs : u"video/mp4"_qs;
        stored = co_await storeMedia(officeId, patientId, path, bytes, contentType, u"video"_qs, u"createVideo"_qs);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ createVideo error: "_qs + failureMessage(error));
        co_return std::nullopt;
    }
    co_return stored;
}

QCoro::Task<std::optional<PatientImage>> PatientImageServiceImpl::createDocument(QByteArray pdf, qint64 patientId,
                                                                                 QString title,
                                                                                 std::optional<QString> note) {
    std::exception_ptr error;
    std::optional<PatientImage> stored;
    try {
        // Inside the try block, unlike in createImage and createVideo, so a failed practice lookup
        // also ends as a logged failure with an empty result.
        const qint64 officeId = co_await m_deps.office().getOfficeId();
        const QString path = basePath(officeId, patientId) + u'/' +
                             QUuid::createUuid().toString(QUuid::WithoutBraces) + u".pdf"_qs;
        // Flattening comes before the upload, so a PDF that cannot be flattened leaves nothing in
        // storage.
        const QByteArray flattened = co_await m_deps.flatten().flatten(std::move(pdf));
        StorageClient storage(m_deps.client);
        // The storage client enciphers the bytes (bytesForUpload): patient paths are stored enciphered.
        co_await storage.upload(kBucket, path, flattened,
                                {.contentType = u"application/pdf"_qs, .cacheControl = u"3600"_qs, .upsert = false});
        Json row = {{"office_id", officeId},
                    {"patient_id", patientId},
                    {"title", title.toStdString()},
                    {"note", note ? Json(note->toStdString()) : Json(nullptr)},
                    {"image_path", path.toStdString()},
                    {"image_url", storage.publicUrl(kBucket, path).toStdString()}};
        row = FieldCrypto::instance().encryptEntityJson(kTable, std::move(row));
        // On a backend without the media_type column the document is stored as a row without its
        // type.
        const Json returned = co_await insertRow(std::move(row), u"document"_qs, u"createDocument"_qs);
        PatientImage image = PatientImage::fromJson(returned);
        co_await m_deps.dao.insertOrUpdate(image);
        noteWrite(image.id);
        stored = std::move(image);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ createDocument error: "_qs + failureMessage(error));
        co_return std::nullopt;
    }
    co_return stored;
}

// Started by the patient screens when they open: a sign-out may reset the services while it waits. A
// service gone meanwhile ends the load as a failed one, with the cache left as it is.
QCoro::Task<std::vector<PatientImage>> PatientImageServiceImpl::loadImagesForPatient(qint64 patientId) {
    // Copied into the coroutine while the service surely exists. After a wait even reading m_alive
    // could touch a destroyed object.
    const std::weak_ptr<bool> alive = m_alive;
    std::vector<PatientImage> images;
    std::exception_ptr error;
    try {
        const Json rows = co_await m_deps.client.from(kTable)
                              .select()
                              .eq(u"patient_id"_qs, patientId)
                              .eq(u"deleted"_qs, false)
                              .order(u"created_at"_qs, false)
                              .limit(kPageSize)
                              .rows();
        // The request may have outlasted the service, and the next line reads m_deps.
        checkAlive(alive);
        StorageClient storage(m_deps.client);
        for (const auto& row : rows.is_array() ? rows : Json::array()) {
            PatientImage image = PatientImage::fromJson(row);
            // Rows without a stored URL get one derived from their path; a URL that is present is
            // kept.
            if (!image.imageUrl || image.imageUrl->isEmpty()) image.imageUrl = storage.publicUrl(kBucket, image.imagePath);
            images.push_back(std::move(image));
        }
        if (!images.empty()) co_await m_deps.dao.insertAll(images);
        checkAlive(alive);
        // Only a complete list tells which local rows the backend no longer has.
        if (images.size() < std::size_t(kPageSize)) {
            // With rows 4 and 5 returned and 4, 5 and 9 cached, row 9 is deleted locally. A full
            // page proves nothing about older rows, so the cleanup is skipped then.
            std::set<qint64> returned;
            for (const auto& image : images)
                if (image.id) returned.insert(*image.id);
            const std::vector<PatientImage> cached = co_await m_deps.dao.getByPatientId(patientId);
            for (const auto& local : cached) {
                // A cached row without an id cannot be matched against the backend and is left
                // alone.
                if (!local.id || returned.count(*local.id)) continue;
                checkAlive(alive);
                co_await m_deps.dao.deleteById(*local.id);
            }
            checkAlive(alive);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ loadImagesForPatient error: "_qs + failureMessage(error));
        co_return {};
    }
    // The backend answered: a good moment for removals that failed earlier.
    co_await retryFailedRemovals();
    co_return images;
}

// The result tells whether the row was marked deleted. Once that has happened, trouble with the
// file is logged and remembered, but the answer stays true.
QCoro::Task<bool> PatientImageServiceImpl::deleteImage(PatientImage image) {
    if (!image.id) co_return false;
    const qint64 id = *image.id;
    std::exception_ptr error;
    try {
        const Json changed =
            co_await m_deps.client.from(kTable).update({{"deleted", true}}).eq(u"id"_qs, id).select(u"id"_qs).rows();
        // No row changed (gone, or not this practice's): nothing was deleted.
        if (!changed.is_array() || changed.empty()) throw std::runtime_error("no row was marked deleted");
        co_await m_deps.dao.insertOrUpdate(image.copyWith({.deleted = true}));
        noteWrite(id);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ deleteImage error: "_qs + failureMessage(error));
        co_return false;
    }
    // Reached after the row is marked, so a failed update leaves the file where it is for the row
    // that still shows it.
    if (!image.imagePath.isEmpty()) {
        // Stays false both when the removal throws and when the storage reports nothing removed;
        // either way the file is remembered.
        bool removed = false;
        try {
            removed = co_await removeFile(kBucket, image.imagePath);
        } catch (const std::exception& e) {
            debugLog(u"⚠️ deleteImage: removing the file failed, retried later: "_qs + QString::fromUtf8(e.what()));
        }
        try {
            if (removed) {
                // The storage has just carried out a removal, so earlier failures get another try.
                co_await retryFailedRemovals();
            } else {
                qint64 officeId = image.officeId;
                // An image without a practice id, zero here, is filed under the signed-in
                // practice, because entries are read back by practice.
                if (!officeId) officeId = co_await m_deps.office().getOfficeId();
                co_await m_deps.failedRemovals.remember(officeId, kBucket, image.imagePath);
            }
        } catch (const std::exception& e) {
            debugLog(u"❌ deleteImage: the failed removal could not be remembered: "_qs + QString::fromUtf8(e.what()));
        }
    }
    co_return true;
}

QCoro::Task<bool> PatientImageServiceImpl::updateTitle(PatientImage image, QString title) {
    if (!image.id) co_return false;
    const qint64 id = *image.id;
    std::exception_ptr error;
    try {
        // The backend gets the encrypted title; the image handed to the local cache below carries
        // it as typed.
        const Json changes = FieldCrypto::instance().encryptFieldUpdate(kTable, Json{{"title", title.toStdString()}});
        const Json changed = co_await m_deps.client.from(kTable).update(changes).eq(u"id"_qs, id).select(u"id"_qs).rows();
        // An update that matches no row is not an error to the backend, so the returned ids are
        // checked before the cache is changed.
        if (!changed.is_array() || changed.empty()) throw std::runtime_error("no row was changed");
        co_await m_deps.dao.insertOrUpdate(image.copyWith({.title = title}));
        noteWrite(id);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ updateTitle error: "_qs + failureMessage(error));
        co_return false;
    }
    co_return true;
}

// True means the storage named exactly this path among the removed files. A failing call throws,
// and both callers catch that and treat it like a false result.
QCoro::Task<bool> PatientImageServiceImpl::removeFile(QString bucket, QString path) {
    const QStringList removed = co_await StorageClient(m_deps.client).remove(bucket, {path});
    if (removed.contains(path)) co_return true;
    // The backend found no such file of this practice: nothing was removed.
    debugLog(u"⚠️ the storage removed nothing for "_qs + path);
    co_return false;
}

// Only the signed-in practice's entries: another practice's session could not remove their files, and
// they wait for that practice's next session. A service gone while a removal waited ends the retries;
// the entries left stay remembered.
QCoro::Task<int> PatientImageServiceImpl::retryFailedRemovals() {
    const std::weak_ptr<bool> alive = m_alive;
    int removed = 0;
    try {
        const qint64 officeId = co_await m_deps.office().getOfficeId();
        checkAlive(alive);
        // The list is a snapshot, so forgetting or dropping entries during the loop does not
        // disturb it.
        const std::vector<FailedStorageRemovals::Entry> entries = co_await m_deps.failedRemovals.forOffice(officeId);
        for (const auto& entry : entries) {
            checkAlive(alive);
            bool ok = false;
            try {
                // Caught for each entry on its own, so one file that cannot be removed does not
                // stop the rest.
                ok = co_await removeFile(entry.bucket, entry.path);
            } catch (const std::exception& e) {
                debugLog(u"⚠️ retrying the removal of "_qs + entry.path + u" failed: "_qs + QString::fromUtf8(e.what()));
            }
            // Stands outside the inner try block on purpose: inside it, the exception for a closed
            // service would be taken for a failed removal, and the code would go on using members
            // that are gone.
            checkAlive(alive);
            if (ok) {
                co_await m_deps.failedRemovals.forget(entry.id);
                ++removed;
            } else if (co_await m_deps.failedRemovals.countFailure(entry.id)) {
                // countFailure returned true, so the row is already deleted and this path will not
                // be tried again.
                debugLog(u"❌ giving up removing "_qs + entry.path);
            }
        }
    } catch (const std::exception& e) {
        // A closed service also ends up here. From this point only local values are used, and the
        // count covers the entries removed before the stop.
        debugLog(u"❌ retrying failed removals: "_qs + QString::fromUtf8(e.what()));
    }
    co_return removed;
}

}  // namespace halvex
