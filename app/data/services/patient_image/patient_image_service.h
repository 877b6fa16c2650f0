#pragma once

#include "data/entities/db/patient_image.h"
#include "data/services/patient_image/failed_storage_removals.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class BackendClient;
class OfficeService;
class PdfFlattenService;
class UniversalEntityService;
namespace db {
class PatientImageDao;
}

// A patient's photos, videos and documents (table "patient_images", files in the storage bucket
// "images"). Writes go to the backend directly and the stored rows are mirrored into the local cache;
// the realtime echo of a row later overwrites it with the same values.
class PatientImageService {
public:
    static constexpr int kPageSize = 200;

    virtual ~PatientImageService() = default;

    // Flattens, enciphers and uploads the PDF under the patient's folder and stores its row with
    // media type "document"; the stored record, none on failure (logged).
    virtual QCoro::Task<std::optional<PatientImage>> createDocument(QByteArray pdf, qint64 patientId, QString title,
                                                                    std::optional<QString> note = std::nullopt) = 0;
    // The patient's live media from the backend, newest first, at most one page, written into the
    // local cache; a complete list also removes the local rows the backend no longer has. Empty on
    // failure, the cache then unchanged.
    virtual QCoro::Task<std::vector<PatientImage>> loadImagesForPatient(qint64 patientId) = 0;
    // Marks the row deleted (backend, then cache) and removes its file; a failed removal is remembered
    // and retried later. False without id or when the row could not be marked.
    virtual QCoro::Task<bool> deleteImage(PatientImage image) = 0;
    // Sets the title (enciphered) at the backend, then in the cache. False without id or on failure.
    virtual QCoro::Task<bool> updateTitle(PatientImage image, QString title) = 0;
    // Removes the remembered files whose removal failed; the number removed now.
    virtual QCoro::Task<int> retryFailedRemovals() = 0;
};

class PatientImageServiceImpl : public PatientImageService {
public:
    struct Dependencies {
        BackendClient& client;
        db::PatientImageDao& dao;
        std::function<OfficeService&()> office;
        std::function<PdfFlattenService&()> flatten;
        FailedStorageRemovals failedRemovals;
        // Told about rows written here, so that a running table load keeps them; may be null.
        UniversalEntityService* entities = nullptr;
    };

    explicit PatientImageServiceImpl(Dependencies deps) : m_deps(std::move(deps)) {}

    QCoro::Task<std::optional<PatientImage>> createDocument(QByteArray pdf, qint64 patientId, QString title,
                                                            std::optional<QString> note = std::nullopt) override;
    QCoro::Task<std::vector<PatientImage>> loadImagesForPatient(qint64 patientId) override;
    QCoro::Task<bool> deleteImage(PatientImage image) override;
    QCoro::Task<bool> updateTitle(PatientImage image, QString title) override;
    QCoro::Task<int> retryFailedRemovals() override;

private:
    // The stored row of an insert; without "media_type" once more when the backend does not know that
    // column.
    QCoro::Task<Json> insertRow(Json row);
    void noteWrite(const std::optional<qint64>& id);

    Dependencies m_deps;
};

}  // namespace halvex
