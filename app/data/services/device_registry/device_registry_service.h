#pragma once

#include "core/app_lifecycle.h"
#include "core/stream.h"
#include "core/subscription.h"
#include "core/timer_source.h"
#include "data/entities/office_device.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace halvex {

class BackendClient;
class OfficeService;
class Preferences;
class RealtimeChannel;

inline const QString kOfficeDeviceKeyPreference = QStringLiteral("office_device_key");

struct DeviceSignOutResult {
    bool ok = false;
    bool sessionsRevoked = false;
    friend bool operator==(const DeviceSignOutResult&, const DeviceSignOutResult&) = default;
};

struct DeviceRegistryTiming {
    std::chrono::milliseconds heartbeat{300000};
    std::chrono::milliseconds retry{10000};
};

// This installation's row in the practice's device list (backend table office_device): a heartbeat
// every 300 s and on resume, a stable random device key, the practice's live device list, removal and
// remote sign-out. A sign-out requested for this device (seen on its realtime channel or by the
// heartbeat) runs the logout with the local scope.
class DeviceRegistryService : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        BackendClient& backend;
        Preferences& preferences;
        OfficeService& office;
        QString appVersion;  // without build number
        // The logout of this device only (the session handling's, local scope).
        std::function<QCoro::Task<void>()> logoutLocal;
        TimerSource* timers = nullptr;  // the system's when none
    };
    using Timing = DeviceRegistryTiming;

    explicit DeviceRegistryService(Dependencies deps, Timing timing = {}, QObject* parent = nullptr);
    ~DeviceRegistryService() override;

    // Starts once per run, and only with a session: heartbeat, periodic timer, realtime listener.
    QCoro::Task<void> ensureStarted();
    QCoro::Task<void> heartbeat();
    QCoro::Task<QString> deviceKey();
    // Sets sign_out_at on this device's row of the current practice.
    QCoro::Task<void> markSignedOut();
    QCoro::Task<void> stop();
    bool isStarted() const { return m_started; }

    // The practice's devices, newest heartbeat first; each change of the table re-reads the list.
    Stream<std::vector<OfficeDevice>> observeOfficeDevices(qint64 officeId);
    QCoro::Task<bool> removeDevice(OfficeDevice device);
    QCoro::Task<DeviceSignOutResult> requestSignOut(OfficeDevice device);

    void didChangeAppLifecycleState(AppLifecycleState state);

    static QString deviceName();
    // 32 characters of a–z and 0–9 from the secure random source.
    static QString newDeviceKey();

private:
    void scheduleRetry();
    QCoro::Task<void> handleRow(Json row);
    QCoro::Task<void> listenForSignOut();
    QCoro::Task<void> reloadDevices(qint64 officeId);
    void removeChannel(RealtimeChannel* channel);

    Dependencies m_deps;
    Timing m_timing;
    TimerSource& m_timers;
    bool m_started = false;
    bool m_signOutRunning = false;
    bool m_retryPending = false;
    std::optional<QString> m_deviceKey;
    Subscription m_heartbeatTimer;
    Subscription m_retryTimer;
    Subscription m_lifecycle;
    QPointer<RealtimeChannel> m_channel;
    Subscription m_channelChanges;
    struct DeviceList {
        Stream<std::vector<OfficeDevice>> stream = Stream<std::vector<OfficeDevice>>::replaying();
        QPointer<RealtimeChannel> channel;
        Subscription changes;
    };
    std::map<qint64, DeviceList> m_lists;
};

}  // namespace halvex
