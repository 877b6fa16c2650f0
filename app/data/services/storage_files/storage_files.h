#pragma once

#include "core/stream.h"
#include "data/crypto/file_crypto.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace halvex {

class BackendClient;

// The object a storage URL names: its path segments end with "object", an access segment ("public",
// "sign", "authenticated"), the bucket and at least one segment of the object path.
struct StorageObjectRef {
    QString access;
    QString bucket;
    QString objectPath;  // the segments after the bucket, joined by "/"
    QString storageObjectPath() const { return bucket + u'/' + objectPath; }
};

// None when the URL names no storage object or does not parse.
std::optional<StorageObjectRef> parseStorageUrl(const QString& url);
// "<bucket>/<object path>", or none.
std::optional<QString> storageObjectPathOf(const QString& url);
// Only public-form addresses of the bucket "branding" are fetched without a signature.
bool isPublicStorageUrl(const QString& url);
// Whether a signed address reads the object the input URL names (equal texts always match).
bool signedUrlMatchesInput(const QString& signedUrl, const QString& inputUrl);
// The file-cache key of a stored file: stable across new signatures of the same input.
QString cacheKeyFor(const QString& url);

// The bytes to upload to the bucket and path: always enciphered where the path policy asks for it
// (also bytes that happen to begin with the cipher's magic), otherwise the bytes themselves.
QByteArray bytesForUpload(QStringView bucket, QStringView path, const QByteArray& bytes,
                          const FileCrypto& crypto = FileCrypto::instance());
// The plain bytes of a downloaded object. On paths the policy enciphers, bytes that are not a valid
// cipher text are refused with FormatError "encrypted file: …", so a file swapped for plain bytes at
// the backend is never shown. Elsewhere enciphered bytes are deciphered and others passed through.
QByteArray bytesFromStorage(QStringView bucket, QStringView path, const QByteArray& bytes,
                            const FileCrypto& crypto = FileCrypto::instance());
// The same for bytes read from a storage address (public or signed); an address that names no
// storage object follows the rule of unenciphered paths.
QByteArray bytesFromStorageUrl(const QString& url, const QByteArray& bytes,
                               const FileCrypto& crypto = FileCrypto::instance());

// Signs storage addresses for fetching and keeps each signing for a while, per input text. Concurrent
// callers of one input share one signing; a failed signing is not kept.
class StorageUrlSigner {
public:
    static constexpr int kSignedSeconds = 3600;
    static constexpr int kCacheSeconds = 3300;

    // Asks the backend for a signed address of the object, valid for the given seconds; throws on failure.
    using SignFunction = std::function<QCoro::Task<QString>(QString bucket, QString path, int expiresInSeconds)>;

    explicit StorageUrlSigner(SignFunction sign);
    // Signs through the backend's storage.
    explicit StorageUrlSigner(BackendClient& client);

    // The address to fetch: empty texts and public addresses unchanged, otherwise a signed address
    // (the input when signing fails).
    QCoro::Task<QString> resolve(QString url);
    // Signs at once, without the cache: the signed address, or the input when the URL names no object
    // or signing fails.
    QCoro::Task<QString> signNow(QString url);
    void clear();

    // The process's signer, set once by the service registry.
    static void setShared(std::shared_ptr<StorageUrlSigner> signer);
    static std::shared_ptr<StorageUrlSigner> shared();

private:
    struct CachedUrl {
        Stream<QString> result;  // replaying: the signed address once known
        qint64 expiresAtMicros = 0;
    };
    struct Cache {
        SignFunction sign;
        std::map<QString, std::shared_ptr<CachedUrl>> entries;
    };
    // The signed address, the input when it names no object, none when signing failed.
    static QCoro::Task<std::optional<QString>> trySign(std::shared_ptr<Cache> cache, QString url);
    static QCoro::Task<void> runSigning(std::shared_ptr<Cache> cache, QString url, std::shared_ptr<CachedUrl> entry);

    std::shared_ptr<Cache> m_cache;
};

// Resolves through the process's signer; without one the input comes back unchanged.
QCoro::Task<QString> resolveSupabaseImageUrl(QString url);

}  // namespace halvex
