#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace halvex {

class BackendClient;
class OfficeImageUploader;

enum class OfficePicture { image, invoiceLogo };

// The practice's own two pictures: picked, stored as they are through the picture uploader and linked in
// the practice's backend row (`image_url`, `invoice_logo_url`). The local record follows over the
// practice's realtime channel; nothing is written into the cache here.
class OfficePictures {
public:
    OfficePictures(BackendClient& client, OfficeImageUploader& images) : m_client(client), m_images(images) {}
    // Over the registered backend client and picture uploader; none while one of them is missing.
    static std::shared_ptr<OfficePictures> fromRegistry();

    // True when the picture was stored and the row updated; false when nothing was picked, the file
    // was refused or a step failed (a file stored before a failed update stays in the bucket).
    QCoro::Task<bool> pickAndUpload(OfficePicture picture, qint64 officeId);
    QCoro::Task<bool> pickAndUploadImage(qint64 officeId) { return pickAndUpload(OfficePicture::image, officeId); }
    QCoro::Task<bool> pickAndUploadInvoiceLogo(qint64 officeId) {
        return pickAndUpload(OfficePicture::invoiceLogo, officeId);
    }

private:
    QCoro::Task<bool> pickAndUploadImageField(QString label, QString column, qint64 officeId, QString fileNamePrefix);

    BackendClient& m_client;
    OfficeImageUploader& m_images;
};

// The toast of a tile's upload: "Bild hochgeladen." or "Logo hochgeladen.", and their failures.
QString officePictureToast(OfficePicture picture, bool uploaded);

}  // namespace halvex
