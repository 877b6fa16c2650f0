/*
 * Serves both interfaces from public fields that a test sets directly on the reference
 * registeredFake returns. Setting a field notifies nobody: the test must also add to changes_ for
 * subscribers to hear of it. Calls that start, stop or check leave the configured answers as they
 * are.
 */
#pragma once

// Stand-ins for the minimum-version and import-mode services, for the QML tests and the screenshots.
#include "data/di/service_registry.h"
#include "data/services/force_update/force_update_service.h"
#include "data/services/import_mode/import_mode_service.h"

#include <memory>

namespace halvex::tools {

class FakeForceUpdate : public ForceUpdateService {
public:
    QCoro::Task<void> check() override { co_return; }
    bool updateRequired() const override { return required; }
    // Shares the flag with updateRequired, so an update that is available but optional can't be
    // shown.
    bool updateAvailable() const override { return required; }
    std::optional<QString> latestVersion() const override { return std::nullopt; }
    std::optional<QString> message() const override { return message_; }
    Stream<bool> changes() const override { return changes_; }
    void startWatching() override { watching = true; }
    void stopWatching() override { watching = false; }
    bool isWatching() const override { return watching; }
    bool required = false;
    bool watching = false;
    std::optional<QString> message_;
    Stream<bool> changes_;
};

class FakeImportMode : public ImportModeService {
public:
    void start(qint64) override {}
    void stop() override {}
    // Agrees with importRunningSince by construction, whatever id is asked for: true exactly while
    // since holds a time.
    QCoro::Task<bool> check(qint64) override { co_return since.has_value(); }
    std::optional<Timestamp> importRunningSince() const override { return since; }
    Stream<bool> changes() const override { return changes_; }
    void dispose() override {}
    std::optional<Timestamp> since;
    Stream<bool> changes_;
};

// The registered stand-in, registered on first use.
template <typename Interface, typename Fake>
Fake& registeredFake() {
    ServiceRegistry& r = ServiceRegistry::instance();
    if (!r.isRegistered<Interface>()) r.registerSingleton<Interface>(std::make_unique<Fake>());
    // The cast is unchecked, so Interface must be registered as a Fake, or not at all, before the
    // first call.
    return static_cast<Fake&>(r.get<Interface>());
}

}  // namespace halvex::tools
