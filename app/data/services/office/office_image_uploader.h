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

// The one uploader of pictures into the public bucket "branding" (unenciphered), each under the
// practice's folder with a new random name: person pictures (users, therapists) prepared by
// prepareOfficeImage, the practice's own pictures (image, invoice logo) as they are. Only png, jpg,
// jpeg, webp and gif files whose bytes decode as such are stored.
class OfficeImageUploader {
public:
    static constexpr const char* kBucket = "branding";

    // Without a picker nothing is picked.
    OfficeImageUploader(BackendClient& client, OfficeIdProvider officeId, ImagePicker picker = {});

    // The picked picture; none when nothing was picked or the file gave no bytes.
    QCoro::Task<std::optional<PickedImage>> pickImage();
    // A person picture: stored as prepared by prepareOfficeImage under "<practice>/<uuid>.<extension>";
    // its public address, none when it is refused or storing fails.
    QCoro::Task<std::optional<QString>> upload(QByteArray bytes, QString extension);
    // A practice picture of that practice: its bytes unchanged under
    // "<practice>/office/<prefix><uuid>.<extension>"; its public address. Throws when it is refused
    // (std::invalid_argument) or storing fails.
    QCoro::Task<QString> uploadPracticePicture(qint64 officeId, QString prefix, QByteArray bytes, QString extension);
    // Deletes a picture that upload stored: only an address of a file directly in the practice's
    // folder of the bucket is touched; failures are logged only.
    QCoro::Task<void> removeStored(std::optional<QString> address);

    // The storage path of an address of a file directly in the practice's folder; none otherwise.
    static std::optional<QString> ownPath(const QString& address, qint64 officeId);
    // The content type of a picture's file extension (any letter case): jpg and jpeg "image/jpeg", png,
    // webp and gif "image/" and the extension; none for every other extension, which is not stored.
    static std::optional<QString> mimeForExtension(const QString& extension);
    // The part of the file name after its last "." (the whole name without one), letter case kept.
    static QString extensionOf(const QString& fileName);
    // The picked file read from disk; none (with a debug line) when it has no bytes or cannot be read.
    static std::optional<PickedImage> readPickedFile(const QString& localPath);

private:
    // Stores the bytes at the path (a week's cache, replacing) and gives the public address.
    QCoro::Task<QString> store(QString path, QByteArray bytes, QString contentType);

    BackendClient& m_client;
    OfficeIdProvider m_officeId;
    ImagePicker m_picker;
};

}  // namespace halvex
