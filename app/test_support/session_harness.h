#pragma once

// A device for the session and device-registry integration tests: one backend client of the stand-in,
// a real encrypted cache with the sync services and the orchestrator, the registry the session handling
// looks services up in, a router without view that follows the session's events and a recording toast
// service.
#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/di/service_registry.h"
#include "data/services/connectivity/fake_connectivity_service.h"
#include "data/services/device_registry/device_registry_service.h"
#include "data/services/email_templates/default_email_templates.h"
#include "data/services/preferences/preferences.h"
#include "data/services/report_drafts/report_draft_service.h"
#include "data/services/session/session_handler.h"
#include "data/services/universal/subscription_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"
#include "ui/office/navigation/session_navigation.h"
#include "ui/shared/navigation/app_router.h"

#include <QTimer>

namespace halvex::test {

struct SessionHarness {
    TestClient device = anonClient();
    DatabaseFixture local;
    InMemoryPreferences preferences;
    FieldCrypto draftCrypto = FieldCrypto::fromHex(testKey('d'));
    ReportDraftServiceImpl drafts{preferences, &draftCrypto};
    ManualTimerSource timers;
    SyncStack sync{*device, *local.db, timers};
    FakeConnectivityService connectivity;
    RecordingToasts toasts;
    std::unique_ptr<SubscriptionServiceServiceImpl> orchestrator;
    ServiceRegistry registry;
    AppRouter router{AuthGuard([this] { return device->auth().currentSession(); }),
                     OfficeGuard([this] { return device->auth().currentSession(); })};
    // Set to null to act as if no view were shown.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    SessionNavigation navigation{[this] { return &router; }};
    std::unique_ptr<SessionHandler> handler;
    DeviceRegistryService* devices = nullptr;

    explicit SessionHarness(bool withDeviceRegistry = true) {
        SubscriptionServiceServiceImpl::Dependencies deps = sync.orchestratorDependencies();
        deps.connectivity = &connectivity;
        deps.toasts = &toasts;
        deps.ensureEmailTemplates = []() -> QCoro::Task<void> { co_return; };
        orchestrator = std::make_unique<SubscriptionServiceServiceImpl>(deps, timers, SubscriptionServiceServiceImpl::Timing{});
        registry.registerReference<db::AppDatabase>(*local.db);
        registry.registerReference<UniversalEntityService>(sync.entities);
        registry.registerReference<UniversalAssociationService>(sync.links);
        registry.registerReference<UniversalOneToManyService>(sync.children);
        registry.registerReference<SubscriptionService>(*orchestrator);
        registry.registerReference<OfficeService>(sync.office);
        registry.registerReference<ReportDraftService>(drafts);
        makeHandler();
        if (withDeviceRegistry) {
            devices = &registry.registerSingleton(std::make_unique<DeviceRegistryService>(DeviceRegistryService::Dependencies{
                .backend = *device,
                .preferences = preferences,
                .office = sync.office,
                .appVersion = u"1.2.3"_qs,
                .logoutLocal = [this] { return handler->logout(SignOutScope::Local); },
                .timers = &timers,
            }));
        }
    }
    ~SessionHarness() {
        handler.reset();
        orchestrator.reset();
        device->setSendInterceptor({});
    }

    // The session handling of a new process on this device: its memory starts empty, while the stored
    // session, the cache and the preferences stay.
    void makeHandler() {
        handler = std::make_unique<SessionHandler>(*device, preferences, registry,
                                                   SessionRootView{
                                                       .context = [this] { return context.get(); },
                                                       .afterNextFrame = [](std::function<void()> fn) { QTimer::singleShot(0, fn); },
                                                   });
        navigation.follow(*handler);
    }

    std::size_t localRows(const QString& table) { return local.sql(u"SELECT id FROM "_qs + table).size(); }
    static int count(const DebugLogCapture& log, const QString& prefix) {
        const QStringList lines = log.lines();
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); }));
    }
};

}  // namespace halvex::test
