#pragma once

#include "core/stream.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace halvex {

class BackendClient;
class RealtimeChannel;
class RealtimeClient;

// Numeric comparison of dot-separated versions, any number of parts, the part before "+" only: -1, 0, 1.
int compareVersions(const QString& a, const QString& b);
// The gate's rule: the first three parts only, a part that is not a plain number counts as 0. A build
// suffix ("1.0.52+81") is left out first, so a build of the minimum version is not below it.
bool isVersionLower(const QString& installed, const QString& other);

// The minimum-version check against the backend's row for this platform.
class ForceUpdateService {
public:
    virtual ~ForceUpdateService() = default;
    // Reads the row and updates the flags; throws the backend's error. No row changes nothing.
    virtual QCoro::Task<void> check() = 0;
    virtual bool updateRequired() const = 0;
    virtual bool updateAvailable() const = 0;
    virtual std::optional<QString> latestVersion() const = 0;
    virtual std::optional<QString> message() const = 0;
    // Emits after every check that found a row.
    virtual Stream<bool> changes() const = 0;
    // Watches the platform's row over realtime (each change runs check); nothing when a watch runs.
    virtual void startWatching() = 0;
    // Ends the watch, if any.
    virtual void stopWatching() = 0;
    virtual bool isWatching() const = 0;
};

class ForceUpdateServiceImpl : public ForceUpdateService {
public:
    // realtime: the socket the watch uses; when none, the service opens its own on the first watch.
    ForceUpdateServiceImpl(BackendClient& backend, QString installedVersion, RealtimeClient* realtime = nullptr);
    ~ForceUpdateServiceImpl() override;

    QCoro::Task<void> check() override;
    bool updateRequired() const override { return m_updateRequired; }
    bool updateAvailable() const override { return m_updateAvailable; }
    std::optional<QString> latestVersion() const override { return m_latestVersion; }
    std::optional<QString> message() const override { return m_message; }
    Stream<bool> changes() const override { return m_changes; }
    void startWatching() override;
    void stopWatching() override;
    bool isWatching() const override { return m_channel != nullptr; }

private:
    QCoro::Task<void> checkFromWatch();

    BackendClient& m_backend;
    QString m_installed;
    bool m_updateRequired = false;
    bool m_updateAvailable = false;
    std::optional<QString> m_latestVersion;
    std::optional<QString> m_message;
    Stream<bool> m_changes;
    RealtimeClient* m_realtime;
    std::unique_ptr<RealtimeClient> m_ownRealtime;
    RealtimeChannel* m_channel = nullptr;
    Subscription m_channelChanges;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
