#pragma once

#include "core/owner_guard.h"

#include "utils/avatar_image_utils.h"  // toDisplayableImageBytes

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace halvex {

class BackendClient;
template <typename T>
class Stream;

// A picture that could not be had: the text is what the error view gets ("empty url", "invalid data url",
// "sign failed", a download or decryption failure).
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The content of an RFC 2397 data URL (base64 or percent-encoded), or none when it does not parse.
std::optional<QByteArray> parseDataUrl(const QString& url);

// Whether an address may be fetched for a picture: only storage addresses of this backend (over https,
// or any scheme on loopback for the stand-in). Other addresses a record holds are never requested.
bool isFetchablePictureAddress(const QString& address, const QString& backendUrl);

// The process-wide bytes of shown pictures: at most 64 addresses, least recently used dropped first;
// concurrent loads of one address share one fetch; downloaded files stay on disk under a hash of their
// cache key, as stored (enciphered files stay enciphered on disk) and are deciphered after reading.
class PictureBytes {
public:
    static constexpr int kMaxEntries = 64;
    static constexpr qint64 kMaxFileBytes = 25 * 1024 * 1024;

    // Downloads an already resolved address and answers its bytes as stored (throws on failure).
    using Download = std::function<QCoro::Task<QByteArray>(QString resolvedUrl)>;
    // Resolves an address to the one to fetch (a signed address for storage objects).
    using Resolve = std::function<QCoro::Task<QString>(QString url)>;

    PictureBytes(Download download, Resolve resolve, QString diskFolder);
    ~PictureBytes();

    // Downloads through the backend client's storage (its own host only) and signs with the process's signer.
    static std::unique_ptr<PictureBytes> forBackend(BackendClient& client, QString diskFolder);

    // The process's store: the one set, else one over the registry's backend client.
    static PictureBytes& shared();
    static void setShared(std::shared_ptr<PictureBytes> store);

    // Bytes at hand (a cache hit, moved to the most recent end, or a parsed data URL), or none.
    std::optional<QByteArray> sync(const QString& address);
    // The bytes of an address; fails with PictureError (or the download's failure).
    QCoro::Task<QByteArray> load(QString address);

    // The disk file of an address: a SHA-256 of its cache key, never the address.
    QString diskFileFor(const QString& address) const;
    int downloads() const { return m_downloads; }
    int cachedCount() const { return int(m_order.size()); }
    bool isCached(const QString& address) const { return m_index.contains(address); }
    // Forgets the in-memory bytes (the disk files stay).
    void clearMemory();

private:
    void store(const QString& address, const QByteArray& bytes);
    QCoro::Task<QByteArray> fetch(QString address);
    static QCoro::Task<void> runFetch(OwnerGuard<PictureBytes> self, QString address,
                                      std::shared_ptr<struct PendingPicture> pending);

    Download m_download;
    Resolve m_resolve;
    QString m_diskFolder;
    std::list<std::pair<QString, QByteArray>> m_order;  // least recently used first
    QHash<QString, std::list<std::pair<QString, QByteArray>>::iterator> m_index;
    std::map<QString, std::shared_ptr<struct PendingPicture>> m_inFlight;
    int m_downloads = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
