#include "data/services/device_registry/device_registry_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/functions_client.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/office/office_service.h"
#include "data/services/preferences/preferences.h"
#include "utils/platform_name.h"

#include <QDateTime>
#include <QHostInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace halvex {

namespace {

QCoro::Task<std::optional<qint64>> officeIdOrNull(OfficeService& office) {
    std::optional<qint64> id;
    try {
        id = co_await office.getOfficeId();
    } catch (const std::exception&) {
    }
    co_return id;
}

QString nowIsoUtc() { return Clock::nowUtc().toIsoString(); }

QString what(const std::exception& e) { return QString::fromUtf8(e.what()); }

bool isText(const Json& j, const char* key) { return j.is_object() && j.contains(key) && j[key].is_string(); }

}  // namespace

DeviceRegistryService::DeviceRegistryService(Dependencies deps, Timing timing, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)), m_timing(timing), m_timers(m_deps.timers ? *m_deps.timers : TimerSource::system()) {}

DeviceRegistryService::~DeviceRegistryService() {
    for (auto& [id, list] : m_lists) removeChannel(list.channel);
    removeChannel(m_channel);
}

QString DeviceRegistryService::deviceName() { return QHostInfo::localHostName().trimmed(); }

QString DeviceRegistryService::newDeviceKey() {
    static const QString alphabet = u"abcdefghijklmnopqrstuvwxyz0123456789"_qs;
    QString key;
    key.reserve(32);
    for (int i = 0; i < 32; ++i) key += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return key;
}

QCoro::Task<QString> DeviceRegistryService::deviceKey() {
    // Copies: QCoro moves from an lvalue given to co_return.
    if (m_deviceKey) co_return QString(*m_deviceKey);
    QString key = m_deps.preferences.getString(kOfficeDeviceKeyPreference).value_or(QString());
    if (key.isEmpty()) {
        key = newDeviceKey();
        m_deps.preferences.setString(kOfficeDeviceKeyPreference, key);
    }
    m_deviceKey = key;
    co_return QString(key);
}

QCoro::Task<void> DeviceRegistryService::ensureStarted() {
    if (m_started || !m_deps.backend.auth().currentSession()) co_return;
    m_started = true;
    m_lifecycle = appLifecycleChanges().listen(this, [this](AppLifecycleState s) { didChangeAppLifecycleState(s); });
    QPointer<DeviceRegistryService> self(this);
    co_await heartbeat();
    if (!self || !m_started) co_return;
    m_heartbeatTimer = m_timers.periodic(m_timing.heartbeat, [self] {
        if (self) auto t = self->heartbeat();
    });
    co_await listenForSignOut();
}

void DeviceRegistryService::didChangeAppLifecycleState(AppLifecycleState state) {
    if (state == AppLifecycleState::resumed && m_started) auto t = heartbeat();
}

void DeviceRegistryService::scheduleRetry() {
    if (!m_started || m_retryPending) return;
    m_retryPending = true;
    QPointer<DeviceRegistryService> self(this);
    m_retryTimer = m_timers.singleShot(m_timing.retry, [self] {
        if (!self) return;
        self->m_retryPending = false;
        if (self->m_started) auto t = self->heartbeat();
    });
}

QCoro::Task<void> DeviceRegistryService::heartbeat() {
    const auto session = m_deps.backend.auth().currentSession();
    if (!session || session->userId().isEmpty()) co_return;
    QPointer<DeviceRegistryService> self(this);
    try {
        const std::optional<qint64> officeId = co_await officeIdOrNull(m_deps.office);
        if (!self) co_return;
        if (!officeId) {
            scheduleRetry();
            co_return;
        }
        const QString key = co_await deviceKey();
        const Json current = co_await m_deps.backend.from(u"office_device"_qs)
                                 .select()
                                 .eq(u"device_key"_qs, key.toStdString())
                                 .eq(u"office_id"_qs, *officeId)
                                 .maybeSingle()
                                 .rows();
        if (!self) co_return;
        const std::optional<Json> row = current.is_object() ? std::optional<Json>(current) : std::nullopt;
        const HeartbeatSignOutDecision decision = heartbeatSignOutDecision(row);
        if (decision == HeartbeatSignOutDecision::signOut) {
            co_await handleRow(*row);
            co_return;
        }
        Json upsert = {{"office_id", *officeId},
                       {"user_uuid", session->userId().toStdString()},
                       {"device_key", key.toStdString()},
                       {"device_name", deviceName().toStdString()},
                       {"platform", platformLabel().toStdString()},
                       {"app_version", m_deps.appVersion.toStdString()},
                       {"app_role", "praxis"},
                       {"last_seen_at", nowIsoUtc().toStdString()}};
        if (decision == HeartbeatSignOutDecision::clearSignOutFields) {
            upsert["sign_out_requested_at"] = nullptr;
            upsert["sign_out_at"] = nullptr;
        }
        const Json stored = co_await m_deps.backend.from(u"office_device"_qs)
                                .upsert(upsert, u"device_key,office_id"_qs)
                                .select()
                                .maybeSingle()
                                .rows();
        if (!self) co_return;
        if (stored.is_object()) co_await handleRow(stored);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ office_device heartbeat failed: "_qs + what(e));
    }
}

QCoro::Task<void> DeviceRegistryService::handleRow(Json row) {
    OfficeDevice device;
    try {
        device = OfficeDevice::fromJson(row);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ office_device row unreadable: "_qs + what(e));
        co_return;
    }
    if (!device.signOutRequestedAt || device.signOutAt || m_signOutRunning) co_return;
    QPointer<DeviceRegistryService> self(this);
    std::optional<qint64> officeId;
    officeId = co_await officeIdOrNull(m_deps.office);
    if (!self) co_return;
    if (!officeId || *officeId != device.officeId) {
        debugLog(u"↩️ Fernabmeldung einer anderen Praxis — ignoriert."_qs);
        co_return;
    }
    m_signOutRunning = true;
    debugLog(u"🔒 Fernabmeldung angefordert — Gerät wird abgemeldet."_qs);
    co_await stop();
    if (!self) co_return;
    // The logout marks this device signed out while the session still holds, then ends it; it runs
    // also while no view is shown, so the row never says "signed out" of a session that stays valid.
    if (m_deps.logoutLocal) {
        co_await m_deps.logoutLocal();
    } else {
        // Without session handling (tools) the mark is all that can be done.
        co_await markSignedOut();
    }
    if (self) m_signOutRunning = false;
}

// Also reached from a realtime change, without anyone awaiting it: the registry may go meanwhile.
QCoro::Task<void> DeviceRegistryService::markSignedOut() {
    if (!m_deps.backend.auth().currentSession()) co_return;
    QPointer<DeviceRegistryService> self(this);
    try {
        const QString key = co_await deviceKey();
        if (!self) co_return;
        const qint64 officeId = co_await m_deps.office.getOfficeId();
        if (!self) co_return;
        co_await m_deps.backend.from(u"office_device"_qs)
            .update({{"sign_out_at", nowIsoUtc().toStdString()}})
            .eq(u"device_key"_qs, key.toStdString())
            .eq(u"office_id"_qs, officeId)
            .execute();
    } catch (const std::exception& e) {
        debugLog(u"⚠️ office_device markSignedOut failed: "_qs + what(e));
    }
}

QCoro::Task<void> DeviceRegistryService::stop() {
    m_started = false;
    m_heartbeatTimer.cancel();
    m_retryTimer.cancel();
    m_retryPending = false;
    m_lifecycle.cancel();
    m_channelChanges.cancel();
    removeChannel(std::exchange(m_channel, nullptr));
    for (auto& [id, list] : m_lists) {
        list.changes.cancel();
        removeChannel(std::exchange(list.channel, nullptr));
    }
    co_return;
}

void DeviceRegistryService::removeChannel(RealtimeChannel* channel) {
    if (!channel) return;
    try {
        m_deps.backend.realtime().removeChannel(channel);
    } catch (const std::exception&) {
    }
}

QCoro::Task<void> DeviceRegistryService::listenForSignOut() {
    QPointer<DeviceRegistryService> self(this);
    try {
        const QString key = co_await deviceKey();
        if (!self || !m_started) co_return;
        RealtimeChannel* channel = m_deps.backend.realtime().channel(
            u"office_device_"_qs + key,
            {PostgresChangesConfig{.event = u"UPDATE"_qs, .table = u"office_device"_qs, .filter = u"device_key=eq."_qs + key}});
        m_channel = channel;
        m_channelChanges = channel->changes().listen(this, [this](const RealtimeChange& change) {
            if (change.type == u"UPDATE"_qs) auto t = handleRow(change.record);
        });
        channel->subscribe();
    } catch (const std::exception& e) {
        debugLog(u"⚠️ office_device realtime failed: "_qs + what(e));
    }
}

Stream<std::vector<OfficeDevice>> DeviceRegistryService::observeOfficeDevices(qint64 officeId) {
    DeviceList& list = m_lists[officeId];
    if (!list.channel) {
        RealtimeChannel* channel = m_deps.backend.realtime().channel(
            u"office_device_list_"_qs + QString::number(officeId),
            {PostgresChangesConfig{.table = u"office_device"_qs, .filter = u"office_id=eq."_qs + QString::number(officeId)}});
        list.channel = channel;
        list.changes = channel->changes().listen(this, [this, officeId](const RealtimeChange&) { auto t = reloadDevices(officeId); });
        channel->subscribe();
        auto t = reloadDevices(officeId);
    }
    return list.stream;
}

QCoro::Task<void> DeviceRegistryService::reloadDevices(qint64 officeId) {
    QPointer<DeviceRegistryService> self(this);
    try {
        const Json rows = co_await m_deps.backend.from(u"office_device"_qs).select().eq(u"office_id"_qs, officeId).rows();
        if (!self) co_return;
        std::vector<OfficeDevice> devices;
        for (const Json& row : rows) {
            try {
                devices.push_back(OfficeDevice::fromJson(row));
            } catch (const std::exception& e) {
                debugLog(u"⚠️ office_device row unreadable: "_qs + what(e));
            }
        }
        std::stable_sort(devices.begin(), devices.end(),
                         [](const OfficeDevice& a, const OfficeDevice& b) { return b.lastSeenAt < a.lastSeenAt; });
        const auto it = m_lists.find(officeId);
        if (it != m_lists.end()) it->second.stream.add(devices);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ office_device list failed: "_qs + what(e));
    }
}

QCoro::Task<bool> DeviceRegistryService::removeDevice(OfficeDevice device) {
    try {
        // A delete the backend refuses removes no row.
        const Json removed = co_await m_deps.backend.from(u"office_device"_qs)
                                 .remove()
                                 .eq(u"id"_qs, device.id.toStdString())
                                 .select(u"id"_qs)
                                 .rows();
        co_return removed.is_array() && !removed.empty();
    } catch (const std::exception& e) {
        debugLog(u"⚠️ office_device removeDevice failed: "_qs + what(e));
        co_return false;
    }
}

QCoro::Task<DeviceSignOutResult> DeviceRegistryService::requestSignOut(OfficeDevice device) {
    Json body;
    try {
        body = co_await invokeFunction(m_deps.backend, u"revoke_device_session"_qs, {{"device_id", device.id.toLongLong()}});
    } catch (const BackendException& e) {
        const Json& b = e.body;
        debugLog(u"⚠️ revoke_device_session: "_qs +
                 (isText(b, "error") ? QString::fromStdString(b["error"].get<std::string>()) : e.code.value_or(e.message)));
        co_return DeviceSignOutResult{};
    } catch (const std::exception& e) {
        debugLog(u"⚠️ office_device requestSignOut failed: "_qs + what(e));
        co_return DeviceSignOutResult{};
    }
    if (body.is_object() && body.contains("ok") && body["ok"] == true)
        co_return DeviceSignOutResult{.ok = true, .sessionsRevoked = body.contains("sessions_revoked") && body["sessions_revoked"] == true};
    debugLog(u"⚠️ revoke_device_session: "_qs + (isText(body, "error") ? QString::fromStdString(body["error"].get<std::string>()) : QString()));
    co_return DeviceSignOutResult{};
}

}  // namespace halvex
