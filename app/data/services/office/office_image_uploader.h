#pragma once

#include "data/services/app_context/app_context.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

class BackendClient;

// A picture picked by the user: its bytes and file extension.
struct PickedImage {
    QByteArray bytes;
    QString extension;
};

// Lets the user pick one picture file (the file dialog of the user interface, set at start); none:
// nothing was picked.
using ImagePicker = std::function<QCoro::Task<std::optional<PickedImage>>()>;

// The practice's pictures (therapists, practice images) in the public bucket "branding", unenciphered,
// each under the practice's folder with a new random name.
class OfficeImageUploader {
public:
    static constexpr const char* kBucket = "branding";

    // Without a picker nothing is picked.
    OfficeImageUploader(BackendClient& client, OfficeIdProvider officeId, ImagePicker picker = {});

    // The picked picture; none when nothing was picked or the file gave no bytes.
    QCoro::Task<std::optional<PickedImage>> pickImage();
    // Stores the picture as prepared by prepareOfficeImage under "<practice>/<uuid>.<extension>" and
    // gives its public address; none when it is refused or storing fails.
    QCoro::Task<std::optional<QString>> upload(QByteArray bytes, QString extension);
    // Deletes a picture that upload stored: only an address of a file directly in the practice's
    // folder of the bucket is touched; failures are logged only.
    QCoro::Task<void> removeStored(std::optional<QString> address);

    // The storage path of an address of a file directly in the practice's folder; none otherwise.
    static std::optional<QString> ownPath(const QString& address, qint64 officeId);
    // The part of the file name after its last "." (the whole name without one), letter case kept.
    static QString extensionOf(const QString& fileName);
    // The picked file read from disk; none (with a debug line) when it has no bytes or cannot be read.
    static std::optional<PickedImage> readPickedFile(const QString& localPath);

private:
    BackendClient& m_client;
    OfficeIdProvider m_officeId;
    ImagePicker m_picker;
};

}  // namespace halvex
