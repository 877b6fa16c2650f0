/*
 * Compares the installed version with the row of "app_version" for this platform and keeps the
 * outcome as flags, version and message. check() reads the row, sets the fields and then emits on
 * the change stream. startWatching() subscribes to realtime changes of that row, and each change
 * starts another check() through checkFromWatch(). Coroutines and the listener hold a weak pointer
 * to m_alive, so that one resuming after the service is gone leaves its members alone.
 */
#include "data/services/force_update/force_update_service.h"

#include "core/debug_log.h"
#include "core/exception_text.h"
#include "data/di/startup_support.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/realtime_client.h"
#include "utils/platform_name.h"

namespace halvex {

namespace {

// Text that is no integer, or one too large for int, counts as 0: " 2 " gives 2, "x" gives 0.
int part(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A key that is absent, null or not a string gives nullopt; a blank string gives an empty one,
// which check() tests for separately.
std::optional<QString> trimmedText(const Json& row, const char* key) {
    if (!row.contains(key) || !row[key].is_string()) return std::nullopt;
    return QString::fromStdString(row[key].get<std::string>()).trimmed();
}

}  // namespace

int compareVersions(const QString& a, const QString& b) {
    const QStringList pa = a.section(u'+', 0, 0).trimmed().split(u'.');
    const QStringList pb = b.section(u'+', 0, 0).trimmed().split(u'.');
    // The shorter version is filled up with zeros: "1.0" against "1.0.1" compares 0 with 1 in the
    // third part and gives -1.
    const int n = int(std::max(pa.size(), pb.size()));
    for (int i = 0; i < n; ++i) {
        const int x = i < pa.size() ? part(pa[i]) : 0;
        const int y = i < pb.size() ? part(pb[i]) : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool isVersionLower(const QString& installed, const QString& other) {
    const QStringList pa = installed.section(u'+', 0, 0).split(u'.');
    const QStringList pb = other.section(u'+', 0, 0).split(u'.');
    // The first differing part decides: "1.0.9" is below "1.0.10" because 9 < 10. A fourth part is
    // never looked at.
    for (int i = 0; i < 3; ++i) {
        const int x = i < pa.size() ? part(pa[i]) : 0;
        const int y = i < pb.size() ? part(pb[i]) : 0;
        if (x != y) return x < y;
    }
    return false;
}

ForceUpdateServiceImpl::ForceUpdateServiceImpl(BackendClient& backend, QString installedVersion,
                                               RealtimeClient* realtime)
    : m_backend(backend), m_installed(std::move(installedVersion)), m_realtime(realtime) {}

// Members are destroyed after this body, so a socket of the service's own still exists while the
// channel is removed. A socket passed in must outlive the watch.
ForceUpdateServiceImpl::~ForceUpdateServiceImpl() { stopWatching(); }

void ForceUpdateServiceImpl::startWatching() {
    if (m_channel) return;
    if (!m_realtime) {
        m_ownRealtime = std::make_unique<RealtimeClient>(m_backend);
        m_realtime = m_ownRealtime.get();
    }
    m_channel = m_realtime->channel(
        u"public:app_version"_qs,
        {PostgresChangesConfig{.event = u"*"_qs,
                               .table = u"app_version"_qs,
                               .filter = u"platform=eq."_qs + QString::fromLatin1(platformKey())}});
    std::weak_ptr<bool> alive = m_alive;
    m_channelChanges = m_channel->changes().listen(nullptr, [this, alive](const RealtimeChange&) {
        if (alive.expired()) return;
        // Nobody awaits this task. It runs on by itself, which is why checkFromWatch() has to
        // catch everything.
        auto t = checkFromWatch();
    });
    m_channel->subscribe();
}

void ForceUpdateServiceImpl::stopWatching() {
    if (!m_channel) return;
    m_channelChanges.cancel();
    // m_channel is cleared before the removal, so isWatching() is already false and a repeated
    // stop returns at once.
    RealtimeChannel* channel = std::exchange(m_channel, nullptr);
    m_realtime->removeChannel(channel);
}

QCoro::Task<void> ForceUpdateServiceImpl::checkFromWatch() {
    std::weak_ptr<bool> alive = m_alive;
    try {
        co_await check();
    } catch (...) {
        if (!alive.expired())
            debugLog(u"app_version-Realtime-Check fehlgeschlagen: "_qs + exceptionText(std::current_exception(), u"unbekannter Fehler"_qs));
    }
}

QCoro::Task<void> ForceUpdateServiceImpl::check() {
    const std::weak_ptr<bool> alive = m_alive;
    const Json row = co_await m_backend.from(u"app_version"_qs)
                         .select(u"latest_version,min_version,download_url,message"_qs)
                         .eq(u"platform"_qs, platformKey())
                         .limit(1)
                         .maybeSingle()
                         .rows();
    // The test of alive comes first after the wait, before any member is touched. Without a row
    // the earlier flags stay and nothing is emitted.
    if (alive.expired() || !row.is_object()) co_return;
    const auto latest = trimmedText(row, "latest_version");
    const auto minimum = trimmedText(row, "min_version");
    m_message = row.contains("message") && row["message"].is_string()
                    ? std::optional<QString>(QString::fromStdString(row["message"].get<std::string>()))
                    : std::nullopt;
    m_latestVersion = latest;
    // A blank minimum requires nothing. Installed 1.0.52 with minimum 1.0.60 gives true, since 52
    // < 60 in the third part.
    m_updateRequired = minimum && !minimum->isEmpty() && isVersionLower(m_installed, *minimum);
    m_updateAvailable = latest && !latest->isEmpty() && isVersionLower(m_installed, *latest);
    // Emitted last, so listeners that read the getters see the new values; it is sent even when
    // the flag did not change.
    m_changes.add(m_updateRequired);
}

}  // namespace halvex
