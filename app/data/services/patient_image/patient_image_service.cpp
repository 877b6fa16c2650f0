#include "data/services/patient_image/patient_image_service.h"

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/database/daos/patient_image_dao.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/storage_client.h"
#include "data/services/office/office_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <QUuid>

#include <set>

namespace halvex {

namespace {

const QString kTable = u"patient_images"_qs;
const QString kBucket = u"images"_qs;

QString basePath(qint64 officeId, qint64 patientId) {
    return u"patients/"_qs + QString::number(officeId) + u'/' + QString::number(patientId);
}

// An older backend answers an insert naming "media_type" with its unknown-column error.
bool isUnknownMediaTypeColumn(const BackendException& e) {
    const bool unknownColumn = e.code == u"PGRST204"_qs || e.code == u"42703"_qs;
    return unknownColumn && e.message.contains(u"media_type"_qs);
}

}  // namespace

void PatientImageServiceImpl::noteWrite(const std::optional<qint64>& id) {
    if (m_deps.entities && id) m_deps.entities->noteLocalWrites(kTable, {*id});
}

QCoro::Task<Json> PatientImageServiceImpl::insertRow(Json row) {
    Json withType = row;
    withType["media_type"] = "document";
    try {
        co_return co_await m_deps.client.from(kTable).insert(withType).select().single().rows();
    } catch (const BackendException& e) {
        if (!isUnknownMediaTypeColumn(e)) throw;
    }
    debugLog(u"⚠️ createDocument: the backend has no media_type column, storing the row without it"_qs);
    co_return co_await m_deps.client.from(kTable).insert(row).select().single().rows();
}

QCoro::Task<std::optional<PatientImage>> PatientImageServiceImpl::createDocument(QByteArray pdf, qint64 patientId,
                                                                                 QString title,
                                                                                 std::optional<QString> note) {
    std::exception_ptr error;
    std::optional<PatientImage> stored;
    try {
        const qint64 officeId = co_await m_deps.office().getOfficeId();
        const QString path = basePath(officeId, patientId) + u'/' +
                             QUuid::createUuid().toString(QUuid::WithoutBraces) + u".pdf"_qs;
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
        const Json returned = co_await insertRow(std::move(row));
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

QCoro::Task<std::vector<PatientImage>> PatientImageServiceImpl::loadImagesForPatient(qint64 patientId) {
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
        StorageClient storage(m_deps.client);
        for (const auto& row : rows.is_array() ? rows : Json::array()) {
            PatientImage image = PatientImage::fromJson(row);
            if (!image.imageUrl || image.imageUrl->isEmpty()) image.imageUrl = storage.publicUrl(kBucket, image.imagePath);
            images.push_back(std::move(image));
        }
        if (!images.empty()) co_await m_deps.dao.insertAll(images);
        // Only a complete list tells which local rows the backend no longer has.
        if (images.size() < std::size_t(kPageSize)) {
            std::set<qint64> returned;
            for (const auto& image : images)
                if (image.id) returned.insert(*image.id);
            for (const auto& local : co_await m_deps.dao.getByPatientId(patientId))
                if (local.id && !returned.count(*local.id)) co_await m_deps.dao.deleteById(*local.id);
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
    if (!image.imagePath.isEmpty()) {
        bool removed = false;
        try {
            co_await StorageClient(m_deps.client).remove(kBucket, {image.imagePath});
            removed = true;
        } catch (const std::exception& e) {
            debugLog(u"⚠️ deleteImage: removing the file failed, retried later: "_qs + QString::fromUtf8(e.what()));
        }
        try {
            if (removed)
                co_await retryFailedRemovals();
            else
                co_await m_deps.failedRemovals.remember(kBucket, image.imagePath);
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
        const Json changes = FieldCrypto::instance().encryptFieldUpdate(kTable, Json{{"title", title.toStdString()}});
        const Json changed = co_await m_deps.client.from(kTable).update(changes).eq(u"id"_qs, id).select(u"id"_qs).rows();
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

QCoro::Task<int> PatientImageServiceImpl::retryFailedRemovals() {
    int removed = 0;
    try {
        for (const auto& entry : co_await m_deps.failedRemovals.all()) {
            bool ok = false;
            try {
                co_await StorageClient(m_deps.client).remove(entry.bucket, {entry.path});
                ok = true;
            } catch (const std::exception& e) {
                debugLog(u"⚠️ retrying the removal of "_qs + entry.path + u" failed: "_qs + QString::fromUtf8(e.what()));
            }
            if (ok) {
                co_await m_deps.failedRemovals.forget(entry.id);
                ++removed;
            } else if (co_await m_deps.failedRemovals.countFailure(entry.id)) {
                debugLog(u"❌ giving up removing "_qs + entry.path);
            }
        }
    } catch (const std::exception& e) {
        debugLog(u"❌ retrying failed removals: "_qs + QString::fromUtf8(e.what()));
    }
    co_return removed;
}

}  // namespace halvex
