#pragma once

#include "data/services/backend/backend_client.h"

#include <QStringList>

namespace halvex {

class FileCrypto;

struct StorageUploadOptions {
    QString contentType = QStringLiteral("application/octet-stream");
    QString cacheControl = QStringLiteral("3600");
    bool upsert = false;  // overwrite an existing object
};

// The storage buckets. Uploads and downloads go through bytesForUpload and bytesFromStorage: paths
// the file cipher's policy names are always enciphered, and a download of such a path that is not a
// cipher text fails with FormatError. Failures of the backend throw BackendException (kind Rest, code
// = the answer's "error").
class StorageClient {
public:
    // crypto: the process's file cipher when null.
    explicit StorageClient(BackendClient& client, const FileCrypto* crypto = nullptr);

    // The stored key "<bucket>/<path>".
    QCoro::Task<QString> upload(QString bucket, QString path, QByteArray bytes, StorageUploadOptions options = {});
    QCoro::Task<QByteArray> download(QString bucket, QString path);
    // The public-form address records keep; fetchable without a signature only for "branding".
    QString publicUrl(const QString& bucket, const QString& path) const;
    // An absolute address that reads the object without a session until it expires.
    QCoro::Task<QString> createSignedUrl(QString bucket, QString path, int expiresInSeconds = 3600);
    // Reads a public or signed address of this backend without the session.
    QCoro::Task<QByteArray> downloadUrl(QString url);
    // The paths that were removed.
    QCoro::Task<QStringList> remove(QString bucket, QStringList paths);

private:
    const FileCrypto& crypto() const;
    static QString objectPath(const QString& bucket, const QString& path);
    static BackendException failure(const HttpResponse& res);

    BackendClient& m_client;
    const FileCrypto* m_crypto;
};

}  // namespace halvex
