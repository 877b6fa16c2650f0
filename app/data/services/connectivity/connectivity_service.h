#pragma once

#include "core/app_lifecycle.h"
#include "core/stream.h"
#include "core/timer_source.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace halvex {

// A kind of network connection the device has; none stands for no connection.
enum class ConnectionKind { none, wifi, ethernet, mobile, vpn, bluetooth, other };

QString toText(ConnectionKind kind);
// "[wifi, ethernet]".
QString toText(const std::vector<ConnectionKind>& kinds);
// Some connection exists: any kind other than none.
bool isOnline(const std::vector<ConnectionKind>& kinds);

// The platform's connectivity component: the current connection kinds and their changes. It looks only
// at the device's network interfaces and reaches no server.
class ConnectivityPlatform {
public:
    virtual ~ConnectivityPlatform() = default;
    // May throw.
    virtual QCoro::Task<std::vector<ConnectionKind>> checkConnectivity() = 0;
    virtual Stream<std::vector<ConnectionKind>> onConnectivityChanged() = 0;
};

// Qt's network information backend where one loads, else the list of network interfaces.
std::unique_ptr<ConnectivityPlatform> createSystemConnectivityPlatform();

// Whether the device has any network connection.
class ConnectivityService {
public:
    virtual ~ConnectivityService() = default;
    // Starts the watch; once per process (a second call throws std::logic_error).
    virtual void init() = 0;
    // true = some connection. Does not replay: a new listener receives only later values.
    virtual Stream<bool> observeConnectivity() const = 0;
    // A poll when the application is resumed.
    virtual void didChangeAppLifecycleState(AppLifecycleState state) = 0;
};

// Platform events (always emitted), a first check, a poll every 15 s and on resume (emitted only when
// the state changed).
class ConnectivityServiceImpl : public ConnectivityService {
public:
    static constexpr TimerSource::Duration kPollInterval{15000};

    explicit ConnectivityServiceImpl(std::unique_ptr<ConnectivityPlatform> platform,
                                     TimerSource& timers = TimerSource::system());
    ~ConnectivityServiceImpl() override;

    void init() override;
    Stream<bool> observeConnectivity() const override { return m_controller; }
    void didChangeAppLifecycleState(AppLifecycleState state) override;

    // Runs one poll (the timer and resume call it).
    QCoro::Task<void> poll();

private:
    QCoro::Task<void> initialCheck();
    void emitValue(bool online);

    std::unique_ptr<ConnectivityPlatform> m_platform;
    TimerSource* m_timers;
    Stream<bool> m_controller;
    Subscription m_changes;
    Subscription m_pollTimer;
    Subscription m_lifecycle;
    std::optional<bool> m_lastEmitted;
    bool m_initialised = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
