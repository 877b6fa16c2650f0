/*
 * Supplies the displayable bytes of a picture from memory, a data URL, a file on disk or the
 * network. load() asks sync() first, then joins or starts the one runFetch() for that address.
 * fetch() resolves the address, reads or downloads the raw bytes and converts them on a worker;
 * runFetch() stores the result in memory and wakes the waiters. Disk keeps the raw bytes, memory
 * the converted ones. Coroutines can outlive the store, so they check m_alive after a wait before
 * touching members.
 */
#include "ui/shared/views/image/picture_bytes.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "core/stream.h"
#include "core/worker.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/storage_files/storage_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>
#include <QStandardPaths>
#include <QPointer>
#include <QUrl>

namespace halvex {

// One running load, shared by all callers that ask for the same address meanwhile. The stream
// replays, so a caller that starts waiting after the outcome was added still gets it.
struct PendingPicture {
    struct Outcome {
        QByteArray bytes;
        std::optional<QString> error;
    };
    Stream<Outcome> result = Stream<Outcome>::replaying();
};

namespace {

std::shared_ptr<PictureBytes>& sharedSlot() {
    static std::shared_ptr<PictureBytes> slot;
    return slot;
}

bool isLoopbackHost(const QString& host) {
    if (host == u"localhost") return true;
    // Parses literal addresses only and looks up no name, so any host name other than localhost is
    // not loopback.
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

}  // namespace

// "data:image/png;base64,QUJD" has its comma at 21, so meta is the 16 characters from 5 on and the
// result is "ABC"; "data:,a%20b" gives "a b". An empty payload is a valid empty result, whereas a
// missing comma or broken base64 gives none.
std::optional<QByteArray> parseDataUrl(const QString& url) {
    if (!url.startsWith(u"data:")) return std::nullopt;
    const qsizetype comma = url.indexOf(u',');
    if (comma < 0) return std::nullopt;
    const QString meta = url.mid(5, comma - 5);
    const QByteArray payload = url.mid(comma + 1).toUtf8();
    if (meta.split(u';').contains(u"base64"_qs, Qt::CaseInsensitive)) {
        // Percent decoding comes first, since + and = may be written as %2B and %3D. Stray
        // characters abort the decoding instead of being skipped.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        return *decoded;
    }
    return QByteArray::fromPercentEncoding(payload);
}

bool isFetchablePictureAddress(const QString& address, const QString& backendUrl) {
    const QUrl u(address, QUrl::StrictMode);
    const QUrl base(backendUrl);
    if (!u.isValid() || !base.isValid() || backendUrl.isEmpty()) return false;
    // A port that is not written out is -1, so an address with an explicit :443 does not match a
    // backend URL without one.
    if (u.scheme() != base.scheme() || u.host() != base.host() || u.port() != base.port()) return false;
    if (u.scheme() != u"https" && !(u.scheme() == u"http" && isLoopbackHost(u.host()))) return false;
    if (!u.userInfo().isEmpty()) return false;
    const QString basePath = base.path(QUrl::FullyDecoded);
    const QString path = u.path(QUrl::FullyDecoded);
    return path.startsWith(basePath + u"/storage/v1/object/"_qs) && parseStorageUrl(address).has_value();
}

PictureBytes::PictureBytes(Download download, Resolve resolve, QString diskFolder)
    : m_download(std::move(download)), m_resolve(std::move(resolve)), m_diskFolder(std::move(diskFolder)) {}

// The flag is shared with the running coroutines and outlives the store, so they can still read it
// afterwards.
PictureBytes::~PictureBytes() { *m_alive = false; }

std::unique_ptr<PictureBytes> PictureBytes::forBackend(BackendClient& client, QString diskFolder) {
    QPointer<BackendClient> backend(&client);
    // The closure lives in the store and may be gone when the reply arrives, so nothing after the
    // co_await uses a capture.
    auto download = [backend](QString url) -> QCoro::Task<QByteArray> {
        if (!backend) throw PictureError("no backend");
        if (!isFetchablePictureAddress(url, backend->config().url)) throw PictureError("address not allowed");
        const QUrl u(url);
        HttpRequest r;
        // Cuts off the backend's own base path: with the base /api, /api/storage/v1/object/x
        // becomes /storage/v1/object/x.
        r.path = u.path(QUrl::FullyDecoded).mid(QUrl(backend->config().url).path(QUrl::FullyDecoded).size());
        r.query = u.query(QUrl::FullyEncoded).toUtf8();
        r.authorization = HttpRequest::Authorization::None;
        r.headers = {{"Accept", "*/*"}};
        const HttpResponse res = co_await backend->send(std::move(r));
        if (!res.ok()) throw PictureError(QStringLiteral("download failed: %1").arg(res.status).toStdString());
        co_return res.body;
    };
    return std::make_unique<PictureBytes>(std::move(download), [](QString url) { return resolveSupabaseImageUrl(url); },
                                          std::move(diskFolder));
}

PictureBytes& PictureBytes::shared() {
    auto& slot = sharedSlot();
    // Whether a backend is ready is asked only when the slot is empty. One that becomes ready
    // later is not picked up until setShared() clears or replaces the store.
    if (!slot) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/pictures"_qs;
        auto& registry = ServiceRegistry::instance();
        if (registry.isReady<BackendClient>()) {
            slot = forBackend(registry.get<BackendClient>(), folder);
        } else {
            // Without a backend only assets and data URLs can be shown.
            slot = std::make_shared<PictureBytes>(
                [](QString) -> QCoro::Task<QByteArray> { throw PictureError("no backend"); co_return {}; },
                [](QString url) -> QCoro::Task<QString> { co_return url; }, folder);
        }
    }
    return *slot;
}

void PictureBytes::setShared(std::shared_ptr<PictureBytes> store) { sharedSlot() = std::move(store); }

std::optional<QByteArray> PictureBytes::sync(const QString& address) {
    if (auto it = m_index.find(address); it != m_index.end()) {
        // Moves the hit to the end, the newest place. splice relinks the node without copying, so
        // the iterators kept in m_index stay valid.
        m_order.splice(m_order.end(), m_order, it.value());
        return it.value()->second;
    }
    if (address.startsWith(u"data:")) {
        auto bytes = parseDataUrl(address);
        if (!bytes) return std::nullopt;
        // Keeps the decoded bytes, so the next request for the same data URL is a plain hit.
        store(address, *bytes);
        return bytes;
    }
    return std::nullopt;
}

void PictureBytes::store(const QString& address, const QByteArray& bytes) {
    if (auto it = m_index.find(address); it != m_index.end()) {
        it.value()->second = bytes;
        m_order.splice(m_order.end(), m_order, it.value());
        return;
    }
    m_order.emplace_back(address, bytes);
    m_index.insert(address, std::prev(m_order.end()));
    // The front is the entry unused for longest. Its index entry goes first, because the key is
    // read from the node that pop_front destroys.
    while (m_order.size() > std::size_t(kMaxEntries)) {
        m_index.remove(m_order.front().first);
        m_order.pop_front();
    }
}

void PictureBytes::clearMemory() {
    m_order.clear();
    m_index.clear();
}

QString PictureBytes::diskFileFor(const QString& address) const {
    // The hash gives a fixed name of 64 hex digits, whatever characters and length the key has.
    const QByteArray hash = QCryptographicHash::hash(cacheKeyFor(address).toUtf8(), QCryptographicHash::Sha256).toHex();
    return m_diskFolder + u'/' + QString::fromLatin1(hash);
}

QCoro::Task<QByteArray> PictureBytes::load(QString address) {
    if (auto bytes = sync(address)) co_return *bytes;
    // sync() has already tried to parse it, so a data URL that gets here is malformed and must not
    // start a fetch.
    if (address.startsWith(u"data:")) throw PictureError("invalid data url");
    std::shared_ptr<PendingPicture> pending;
    if (auto it = m_inFlight.find(address); it != m_inFlight.end()) {
        pending = it->second;
    } else {
        pending = std::make_shared<PendingPicture>();
        // Entered before the fetch starts: a fetch that finishes without suspending erases the
        // entry at once, and one added afterwards would stay for good.
        m_inFlight.emplace(address, pending);
        runFetch(OwnerGuard(this, m_alive), address, pending);
    }
    // From here on only pending is used, not the store, which may go during the wait.
    const auto outcome = co_await pending->result.first();
    if (!outcome) throw PictureError("load cancelled");
    if (outcome->error) throw PictureError(outcome->error->toStdString());
    co_return outcome->bytes;
}

QCoro::Task<void> PictureBytes::runFetch(OwnerGuard<PictureBytes> self, QString address,
                                         std::shared_ptr<PendingPicture> pending) {
    PendingPicture::Outcome outcome;
    try {
        outcome.bytes = co_await self->fetch(address);
    } catch (const std::exception& e) {
        // Kept as text so that each waiter can throw an error of its own.
        outcome.error = QString::fromUtf8(e.what());
    }
    if (self) {
        // Erased before the waiters wake, so one that loads again after a failure starts a new
        // fetch instead of joining the finished one.
        self->m_inFlight.erase(address);
        if (!outcome.error) self->store(address, outcome.bytes);
    }
    // Outside the check on purpose: the waiters must be woken even when the store is gone.
    pending->result.add(outcome);
}

QCoro::Task<QByteArray> PictureBytes::fetch(QString address) {
    const OwnerGuard alive(this, m_alive);
    const QString resolved = co_await m_resolve(address);
    if (!alive) throw PictureError("store gone");
    // Comes before the look at the disk, so a kept file is used only once the address has been
    // resolved.
    if (!signedUrlMatchesInput(resolved, address)) throw PictureError("sign failed");
    const QString file = diskFileFor(address);
    QByteArray raw;
    QFile onDisk(file);
    // A missing file has size 0, so missing, empty and oversized files all lead to a download.
    if (onDisk.size() > 0 && onDisk.size() <= kMaxFileBytes && onDisk.open(QIODevice::ReadOnly)) {
        raw = onDisk.readAll();
        onDisk.close();
    } else {
        ++m_downloads;
        raw = co_await m_download(resolved);
        if (!alive) throw PictureError("store gone");
        if (raw.size() > kMaxFileBytes) throw PictureError("file too large");
        QDir().mkpath(m_diskFolder);
        // Written aside and renamed on commit, so a half-written file does not appear under the
        // final name. Failure to save is ignored; the bytes in memory are enough for this load.
        QSaveFile save(file);
        if (save.open(QIODevice::WriteOnly)) {
            save.write(raw);
            save.commit();
        }
    }
    // Deciphering and re-encoding run on a worker: the bytes come from outside.
    std::optional<QByteArray> shown;
    std::optional<std::string> failure;
    try {
        // The worker gets copies of address and raw and touches no member. What follows uses only
        // locals, so no further check of alive is needed.
        shown = co_await runOnPool(QThreadPool::globalInstance(), [address, raw] {
            return toDisplayableImageBytes(bytesFromStorageUrl(address, raw));
        });
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        // A file that does not decipher is not kept: the next load downloads it again.
        QFile::remove(file);
        throw PictureError(*failure);
    }
    co_return *shown;
}

}  // namespace halvex
