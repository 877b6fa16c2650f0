/*
 * Takes storage addresses apart, applies the encryption rule for a bucket and path to uploads and
 * downloads, and exchanges addresses for signed ones. The address parser underlies the other
 * parts: what it cannot read is passed through unsigned and decrypted without the rule check.
 * Signed addresses are cached per input address, and callers asking during a signing wait for the
 * same result.
 */
#include "data/services/storage_files/storage_files.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/backend/storage_client.h"

#include <QUrl>

namespace halvex {

// For a path /storage/v1/object/sign/docs/a/b.png the result is access "sign", bucket "docs" and
// object path "a/b.png". The query, such as a token, is left out, and percent escapes are decoded.
std::optional<StorageObjectRef> parseStorageUrl(const QString& url) {
    const QUrl u(url, QUrl::TolerantMode);
    if (url.isEmpty() || !u.isValid()) return std::nullopt;
    const QStringList segments = u.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    const qsizetype at = segments.indexOf(u"object"_qs);
    // Access, bucket and at least one path segment must follow "object". In the example above
    // there are 7 segments with "object" at index 2, so 7 - 2 - 1 = 4 is enough.
    if (at < 0 || segments.size() - at - 1 < 3) return std::nullopt;
    return StorageObjectRef{
        .access = segments[at + 1], .bucket = segments[at + 2], .objectPath = segments.mid(at + 3).join(u'/')};
}

std::optional<QString> storageObjectPathOf(const QString& url) {
    const auto ref = parseStorageUrl(url);
    if (!ref) return std::nullopt;
    return ref->storageObjectPath();
}

// Both conditions must hold: a public address in another bucket still goes through signing in
// `resolve`.
bool isPublicStorageUrl(const QString& url) {
    const auto ref = parseStorageUrl(url);
    return ref && ref->access == u"public" && ref->bucket == u"branding";
}

// Addresses that differ only in their query match. An input that is no storage address matches
// only itself.
bool signedUrlMatchesInput(const QString& signedUrl, const QString& inputUrl) {
    if (signedUrl == inputUrl) return true;
    const auto input = storageObjectPathOf(inputUrl);
    if (!input) return false;
    return storageObjectPathOf(signedUrl) == input;
}

QString cacheKeyFor(const QString& url) { return u"v2|"_qs + url; }

QByteArray bytesForUpload(QStringView bucket, QStringView path, const QByteArray& bytes, const FileCrypto& crypto) {
    return FileCrypto::shouldEncryptStoragePath(bucket, path) ? crypto.seal(bytes) : bytes;
}

// Plain bytes where the rule demands encryption are refused with an exception instead of being
// passed on. Bucket and path must be those used for the upload, or the rule may decide
// differently.
QByteArray bytesFromStorage(QStringView bucket, QStringView path, const QByteArray& bytes, const FileCrypto& crypto) {
    if (FileCrypto::shouldEncryptStoragePath(bucket, path) && !FileCrypto::isEncrypted(bytes))
        throw FormatError(u"encrypted file: the stored file is not enciphered"_qs);
    return crypto.decrypt(bytes);
}

QByteArray bytesFromStorageUrl(const QString& url, const QByteArray& bytes, const FileCrypto& crypto) {
    if (const auto ref = parseStorageUrl(url)) return bytesFromStorage(ref->bucket, ref->objectPath, bytes, crypto);
    return crypto.decrypt(bytes);
}

namespace {

std::shared_ptr<StorageUrlSigner>& sharedSigner() {
    static std::shared_ptr<StorageUrlSigner> s;
    return s;
}

}  // namespace

// The cache is held by shared pointer so that a signing still running can finish after the signer
// is gone.
StorageUrlSigner::StorageUrlSigner(SignFunction sign) : m_cache(std::make_shared<Cache>()) {
    m_cache->sign = std::move(sign);
}

// The client is captured by reference and has to outlive the signer and any signing still in
// progress.
StorageUrlSigner::StorageUrlSigner(BackendClient& client)
    : StorageUrlSigner([&client](QString bucket, QString path, int expiresIn) -> QCoro::Task<QString> {
          StorageClient storage(client);
          co_return co_await storage.createSignedUrl(std::move(bucket), std::move(path), expiresIn);
      }) {}

void StorageUrlSigner::clear() { m_cache->entries.clear(); }

void StorageUrlSigner::setShared(std::shared_ptr<StorageUrlSigner> signer) { sharedSigner() = std::move(signer); }

std::shared_ptr<StorageUrlSigner> StorageUrlSigner::shared() { return sharedSigner(); }

// An address that is no storage address counts as success and comes back unchanged; an empty
// result means the signing itself failed.
QCoro::Task<std::optional<QString>> StorageUrlSigner::trySign(std::shared_ptr<Cache> cache, QString url) {
    const auto ref = parseStorageUrl(url);
    if (!ref) co_return url;
    try {
        co_return co_await cache->sign(ref->bucket, ref->objectPath, kSignedSeconds);
    } catch (const std::exception& e) {
        debugLog(u"❌ Signing of a storage address failed: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

// Neither reads nor fills the cache; a failed signing gives back the input.
QCoro::Task<QString> StorageUrlSigner::signNow(QString url) {
    co_return (co_await trySign(m_cache, url)).value_or(url);
}

QCoro::Task<void> StorageUrlSigner::runSigning(std::shared_ptr<Cache> cache, QString url,
                                               std::shared_ptr<CachedUrl> entry) {
    const std::optional<QString> signedUrl = co_await trySign(cache, url);
    if (!signedUrl) {
        // Not kept: the next request asks again.
        const auto it = cache->entries.find(url);
        // After `clear` and a new request the address may already belong to a newer entry, which
        // must stay; hence the comparison of pointers.
        if (it != cache->entries.end() && it->second == entry) cache->entries.erase(it);
    }
    // Has to run after a failure too, since callers of `resolve` are waiting on this stream; they
    // then get the unsigned address.
    entry->result.add(signedUrl.value_or(url));
}

QCoro::Task<QString> StorageUrlSigner::resolve(QString url) {
    if (url.isEmpty() || isPublicStorageUrl(url)) co_return url;
    const qint64 now = Clock::now().micros();
    std::shared_ptr<CachedUrl> entry;
    // An entry whose expiry equals the current time is already stale and gets replaced.
    if (const auto it = m_cache->entries.find(url); it != m_cache->entries.end() && it->second->expiresAtMicros > now) {
        entry = it->second;
    } else {
        // Stored before the signing runs, so concurrent callers share it.
        entry =
            std::make_shared<CachedUrl>(CachedUrl{Stream<QString>::replaying(), now + qint64(kCacheSeconds) * 1000000});
        // The entry must be in the map before `runSigning` starts, because a signing that fails at
        // once looks there for the entry to remove. Its lifetime counts from the request, not from
        // the end of the signing.
        m_cache->entries[url] = entry;
        (void)runSigning(m_cache, url, entry);  // runs on by itself
    }
    co_return (co_await entry->result.first()).value_or(url);
}

QCoro::Task<QString> resolveSupabaseImageUrl(QString url) {
    // The local pointer keeps the signer alive across the wait, even if `setShared` replaces it
    // meanwhile.
    const auto signer = StorageUrlSigner::shared();
    if (!signer) co_return url;
    co_return co_await signer->resolve(std::move(url));
}

}  // namespace halvex
