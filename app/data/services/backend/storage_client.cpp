/*
 * Storage requests are built here as HttpRequest values, sent through the shared BackendClient and
 * turned into Qt values or a BackendException. Object bytes pass through the crypto layer in both
 * directions: bytesForUpload before sending, bytesFromStorage or bytesFromStorageUrl after
 * receiving. A signed URL made by createSignedUrl can be handed to downloadUrl, which accepts
 * addresses under the configured backend alone. Replies with a non-ok status all go through
 * failure(), so callers see one exception shape.
 */
#include "data/services/backend/storage_client.h"

#include "core/safe_json.h"

#include "data/crypto/file_crypto.h"
#include "data/services/storage_files/storage_files.h"

#include <QUrl>

namespace halvex {

StorageClient::StorageClient(BackendClient& client, const FileCrypto* crypto) : m_client(client), m_crypto(crypto) {}

// The fallback is resolved on each call, so a null pointer given to the constructor is valid and
// selects the shared instance.
const FileCrypto& StorageClient::crypto() const { return m_crypto ? *m_crypto : FileCrypto::instance(); }

QString StorageClient::objectPath(const QString& bucket, const QString& path) { return bucket + u'/' + path; }

BackendException StorageClient::failure(const HttpResponse& res) {
    // The body may not be JSON at all. In that case the lookups below find nothing, the raw body
    // becomes the message and the attached details become JSON null.
    const Json j = parseJsonLimited<Json>(res.body.toStdString(), kMaxJsonReplyBytes);
    const auto text = [&](const char* key) -> std::optional<QString> {
        if (j.is_object() && j.contains(key) && j[key].is_string()) return QString::fromStdString(j[key].get<std::string>());
        return std::nullopt;
    };
    return BackendException(BackendException::Kind::Rest, res.status, text("error"),
                            text("message").value_or(QString::fromUtf8(res.body)), std::nullopt, std::nullopt,
                            j.is_discarded() ? Json(nullptr) : j);
}

// Parameters are taken by value because the coroutine frame must keep them alive across co_await;
// the bucket and path are read again after the reply.
QCoro::Task<QString> StorageClient::upload(QString bucket, QString path, QByteArray bytes, StorageUploadOptions options) {
    HttpRequest r;
    r.method = "POST";
    r.path = u"/storage/v1/object/"_qs + objectPath(bucket, path);
    // Bucket and path go in along with the bytes; download() passes the same pair to
    // bytesFromStorage, so both must name the object identically.
    r.body = bytesForUpload(bucket, path, bytes, crypto());
    r.headers = {{"Content-Type", options.contentType.toUtf8()},
                 {"cache-control", options.cacheControl.toUtf8()},
                 {"x-upsert", options.upsert ? "true" : "false"}};
    const HttpResponse res = co_await m_client.send(std::move(r));
    if (!res.ok()) throw failure(res);
    const Json j = parseJsonLimited<Json>(res.body.toStdString(), kMaxJsonReplyBytes);
    // A successful reply without a string Key is not an error; the result is then bucket/path, for
    // example "docs" and "a/b.txt" give "docs/a/b.txt".
    co_return j.is_object() && j.contains("Key") && j["Key"].is_string() ? QString::fromStdString(j["Key"].get<std::string>())
                                                                         : objectPath(bucket, path);
}

QCoro::Task<QByteArray> StorageClient::download(QString bucket, QString path) {
    HttpRequest r;
    r.path = u"/storage/v1/object/authenticated/"_qs + objectPath(bucket, path);
    r.headers = {{"Accept", "*/*"}};
    const HttpResponse res = co_await m_client.send(std::move(r));
    if (!res.ok()) throw failure(res);
    co_return bytesFromStorage(bucket, path, res.body, crypto());
}

QString StorageClient::publicUrl(const QString& bucket, const QString& path) const {
    // No request is made, so existence is not checked. Slashes are exempt from encoding to keep
    // the folder structure: "docs/a b.txt" becomes "docs/a%20b.txt".
    return m_client.config().url + u"/storage/v1/object/public/"_qs + QString::fromUtf8(QUrl::toPercentEncoding(objectPath(bucket, path), "/"));
}

QCoro::Task<QString> StorageClient::createSignedUrl(QString bucket, QString path, int expiresInSeconds) {
    HttpRequest r;
    r.method = "POST";
    r.path = u"/storage/v1/object/sign/"_qs + objectPath(bucket, path);
    r.body = QByteArray::fromStdString(Json{{"expiresIn", expiresInSeconds}}.dump());
    const HttpResponse res = co_await m_client.send(std::move(r));
    if (!res.ok()) throw failure(res);
    const Json j = parseJsonLimited<Json>(res.body.toStdString(), kMaxJsonReplyBytes);
    // Unlike upload(), there is no fallback value here, so an ok status with an unusable body
    // still throws.
    if (!j.is_object() || !j.contains("signedURL") || !j["signedURL"].is_string())
        throw BackendException(BackendException::Kind::Rest, res.status, std::nullopt, u"invalid signed URL answer"_qs);
    // The signedURL value is appended after /storage/v1, so it is expected to be relative to that
    // prefix and to start with a slash.
    co_return m_client.config().url + u"/storage/v1"_qs + QString::fromStdString(j["signedURL"].get<std::string>());
}

QCoro::Task<QByteArray> StorageClient::downloadUrl(QString url) {
    const QUrl u(url);
    const QUrl base(m_client.config().url);
    QString path = u.path(QUrl::FullyDecoded);
    const QString basePath = base.path(QUrl::FullyDecoded);
    // Scheme, host, port and path prefix must all match before anything is sent. QUrl::port()
    // gives -1 when no port is written, so an explicit :443 does not match a base without one.
    if (u.scheme() != base.scheme() || u.host() != base.host() || u.port() != base.port() || !path.startsWith(basePath + u"/storage/v1/"_qs))
        throw BackendException(BackendException::Kind::Rest, 0, std::nullopt, u"not an address of this backend"_qs);
    HttpRequest r;
    // The base path is cut off: with base path "/api", "/api/storage/v1/object/sign/x" becomes
    // "/storage/v1/object/sign/x".
    r.path = path.mid(basePath.size());
    r.query = u.query(QUrl::FullyEncoded).toUtf8();
    // The URL's own query is forwarded still encoded, and the request asks for no authorization of
    // its own.
    r.authorization = HttpRequest::Authorization::None;
    r.headers = {{"Accept", "*/*"}};
    const HttpResponse res = co_await m_client.send(std::move(r));
    if (!res.ok()) throw failure(res);
    co_return bytesFromStorageUrl(url, res.body, crypto());
}

QCoro::Task<QStringList> StorageClient::remove(QString bucket, QStringList paths) {
    HttpRequest r;
    r.method = "DELETE";
    r.path = u"/storage/v1/object/"_qs + bucket;
    Json prefixes = Json::array();
    for (const QString& p : paths) prefixes.push_back(p.toStdString());
    r.body = QByteArray::fromStdString(Json{{"prefixes", prefixes}}.dump());
    const HttpResponse res = co_await m_client.send(std::move(r));
    if (!res.ok()) throw failure(res);
    QStringList removed;
    const Json j = parseJsonLimited<Json>(res.body.toStdString(), kMaxJsonReplyBytes);
    // The result holds the names the server reports, not the requested paths, so it can be shorter
    // than the input. A reply that is not an array yields an empty list, and entries without a
    // string name are skipped.
    if (j.is_array())
        for (const Json& o : j)
            if (o.is_object() && o.contains("name") && o["name"].is_string()) removed << QString::fromStdString(o["name"].get<std::string>());
    co_return removed;
}

}  // namespace halvex
