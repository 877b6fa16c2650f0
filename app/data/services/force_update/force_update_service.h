#pragma once

#include "core/stream.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

// The platform row of the backend table app_version this program reads.
inline constexpr const char* kAppVersionPlatform = "linux";

// Numeric comparison of dot-separated versions, any number of parts, the part before "+" only: -1, 0, 1.
int compareVersions(const QString& a, const QString& b);
// The gate's rule: the first three parts only, a non-number part (or "52+81") counts as 0.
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
};

class ForceUpdateServiceImpl : public ForceUpdateService {
public:
    ForceUpdateServiceImpl(BackendClient& backend, QString installedVersion);

    QCoro::Task<void> check() override;
    bool updateRequired() const override { return m_updateRequired; }
    bool updateAvailable() const override { return m_updateAvailable; }
    std::optional<QString> latestVersion() const override { return m_latestVersion; }
    std::optional<QString> message() const override { return m_message; }
    Stream<bool> changes() const override { return m_changes; }

private:
    BackendClient& m_backend;
    QString m_installed;
    bool m_updateRequired = false;
    bool m_updateAvailable = false;
    std::optional<QString> m_latestVersion;
    std::optional<QString> m_message;
    Stream<bool> m_changes;
};

}  // namespace halvex
