#pragma once

#include "core/stream.h"
#include "data/entities/db/patient_image.h"
#include "data/services/patient_image/failed_storage_removals.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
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

    // The patient's live media rows in the local cache, newest first, on every change of the table.
    virtual Stream<std::vector<PatientImage>> observeImagesForPatient(qint64 patientId) = 0;
    // Scales the photo to at most 1600 px, re-encodes it, uploads it enciphered under the patient's
    // folder and stores its row; the stored record, none on failure. A missing practice id is thrown.
    virtual QCoro::Task<std::optional<PatientImage>> createImage(QByteArray bytes, qint64 patientId) = 0;
    // Uploads the video as it is, under its extension reduced to at most five ASCII letters and digits,
    // and stores its row with media type "video"; none on failure or without a usable extension. A
    // missing practice id is thrown.
    virtual QCoro::Task<std::optional<PatientImage>> createVideo(QByteArray bytes, QString extension, qint64 patientId) = 0;

    // Flattens, enciphers and uploads the PDF under the patient's folder and stores its row with
    // media type "document"; the stored record, none on failure (logged).
    virtual QCoro::Task<std::optional<PatientImage>> createDocument(QByteArray pdf, qint64 patientId, QString title,
                                                                    std::optional<QString> note = std::nullopt) = 0;
    // The patient's live media from the backend, newest first, at most one page, written into the
    // local cache; a complete list also removes the local rows the backend no longer has. Empty on
    // failure, the cache then unchanged.
    virtual QCoro::Task<std::vector<PatientImage>> loadImagesForPatient(qint64 patientId) = 0;
    // Marks the row deleted (backend, then cache) and removes its file; a failed removal (also one that
    // removed nothing) is remembered for the row's practice and retried later. False without id or when
    // the row could not be marked.
    virtual QCoro::Task<bool> deleteImage(PatientImage image) = 0;
    // Sets the title (enciphered) at the backend, then in the cache. False without id or on failure.
    virtual QCoro::Task<bool> updateTitle(PatientImage image, QString title) = 0;
    // Removes the signed-in practice's remembered files whose removal failed; the number removed now.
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

    static constexpr int kMaxPhotoSide = 1600;

    explicit PatientImageServiceImpl(Dependencies deps) : m_deps(std::move(deps)) {}

    // A JPEG of quality 80 whose longer side is at most kMaxPhotoSide; bytes that do not decode (or
    // declare a size beyond the decoder's limit) unchanged.
    static QByteArray compressImage(const QByteArray& bytes);
    // The extension in lower case, ASCII letters and digits only, at most five; empty when none is left.
    static QString videoExtension(const QString& extension);

    Stream<std::vector<PatientImage>> observeImagesForPatient(qint64 patientId) override;
    QCoro::Task<std::optional<PatientImage>> createImage(QByteArray bytes, qint64 patientId) override;
    QCoro::Task<std::optional<PatientImage>> createVideo(QByteArray bytes, QString extension, qint64 patientId) override;

    QCoro::Task<std::optional<PatientImage>> createDocument(QByteArray pdf, qint64 patientId, QString title,
                                                            std::optional<QString> note = std::nullopt) override;
    QCoro::Task<std::vector<PatientImage>> loadImagesForPatient(qint64 patientId) override;
    QCoro::Task<bool> deleteImage(PatientImage image) override;
    QCoro::Task<bool> updateTitle(PatientImage image, QString title) override;
    QCoro::Task<int> retryFailedRemovals() override;

private:
    // The stored row of an insert with `mediaType` (none: without the column); without "media_type" once
    // more when the backend does not know that column.
    QCoro::Task<Json> insertRow(Json row, std::optional<QString> mediaType, QString operation);
    // Uploads the bytes under the path and stores the row of the enciphered columns; the cached record.
    QCoro::Task<PatientImage> storeMedia(qint64 officeId, qint64 patientId, QString path, QByteArray bytes,
                                         QString contentType, std::optional<QString> mediaType, QString operation);
    void noteWrite(const std::optional<qint64>& id);
    // Removes the file from the bucket; whether the backend names it removed.
    QCoro::Task<bool> removeFile(QString bucket, QString path);

    Dependencies m_deps;
    // Expires with the service: a load resumed after a sign-out's reset ends instead of using it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
