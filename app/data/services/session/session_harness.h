/*
 * Wires session handling, the three sync services, their orchestrator and an optional device
 * registry around one backend client and one local database, so that a test can drive them as a
 * single device. The members are built in the order they are declared, and later ones keep
 * references to earlier ones. The constructor body then sets up the sync services, builds the
 * orchestrator, fills the registry and creates the handler, in that order. The device registry
 * comes last, and its local logout leads back into the handler. Toasts raised on the way are
 * collected for the test to compare.
 */
#pragma once

// A device for the session and device-registry integration tests: one backend client of the stand-in,
// a real encrypted cache with the sync services and the orchestrator, the registry the session handling
// looks services up in, a router without view and a recording toast service.
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/app_context/app_context.h"
#include "data/services/connectivity/fake_connectivity_service.h"
#include "data/services/device_registry/device_registry_service.h"
#include "data/services/email_templates/default_email_templates.h"
#include "data/services/import_mode/import_mode_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/session/session_handler.h"
#include "data/services/sync_progress/sync_progress_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/subscription_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "ui/office/navigation/app_router.h"

#include <QTimer>

namespace halvex::test {

// The defaulted equality compares kind and message, which is what `RecordingToasts::has` searches
// by.
struct RecordedToast {
    QString kind;
    QString message;
    friend bool operator==(const RecordedToast&, const RecordedToast&) = default;
};

// Acts as the shared toast service for as long as it lives. Destruction sets the shared pointer to
// null, not back to an earlier service, so two instances should not overlap in one process.
struct RecordingToasts : ToastService {
    std::vector<RecordedToast> shown;
    RecordingToasts() { ToastService::setShared(this); }
    ~RecordingToasts() override { ToastService::setShared(nullptr); }
    void logInfo(QObject*, const QString& m, std::optional<QColor>) override { shown.push_back({u"info"_qs, m}); }
    void logInfoWithAction(QObject*, const QString& m, const QString&, std::function<void()>, std::optional<QString>,
                           std::function<void()>) override {
        // The label and both callbacks are dropped, so a recorded entry looks the same as one from
        // `logInfo`, and the action cannot be triggered from here.
        shown.push_back({u"info"_qs, m});
    }
    void logWarning(QObject*, const QString& m) override { shown.push_back({u"warning"_qs, m}); }
    void logError(QObject*, const QString& m) override { shown.push_back({u"error"_qs, m}); }
    void logBlocked(QObject*, const QString& m) override { shown.push_back({u"blocked"_qs, m}); }
    // Needs an exact match of both texts; position and number of occurrences do not matter.
    bool has(const QString& kind, const QString& message) const {
        return std::find(shown.begin(), shown.end(), RecordedToast{kind, message}) != shown.end();
    }
};

// Several members and callbacks hold the address of this object or of its members, so it has to
// stay where it was built. Moving a declaration above something its initialiser uses would read an
// unbuilt member.
struct SessionHarness {
    TestClient device = anonClient();
    DatabaseFixture local;
    InMemoryPreferences preferences;
    ManualTimerSource timers;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    SyncProgressService progress;
    // `localOfficeId` runs during construction with the database and the client, so both have to
    // be declared above this line.
    LocalOfficeService office{localOfficeId(*local.db, *device), *device, local.db->officeDao(), timers};
    // Handed to all three sync services; the state service is fetched when the function is called,
    // and it is the same `syncState` the orchestrator gets.
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*device, lookup};
    ImportModeServiceImpl importMode{*device, timers};
    FakeConnectivityService connectivity;
    RecordingToasts toasts;
    std::unique_ptr<SubscriptionServiceServiceImpl> orchestrator;
    ServiceRegistry registry;
    // The guards receive functions instead of a session, so a sign-in or sign-out after
    // construction shows at their next call.
    AppRouter router{AuthGuard([this] { return device->auth().currentSession(); }),
                     OfficeGuard([this] { return device->auth().currentSession(); })};
    // Set to null to act as if no view were shown.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    std::unique_ptr<SessionHandler> handler;
    // Not owned here: it points at the service handed over to `registry`, and stays null when the
    // harness is built with `withDeviceRegistry` false.
    DeviceRegistryService* devices = nullptr;

    explicit SessionHarness(bool withDeviceRegistry = true) {
        registerSyncTables(entities, links, children, *local.db);
        // The list type is spelled out because pointers to three different classes would not
        // deduce a common one. All three services get the manual `timers`, which the office,
        // import mode, orchestrator and device registry use too, so a test has one timer source to
        // drive.
        for (BaseUniversalService* s : std::initializer_list<BaseUniversalService*>{&entities, &links, &children}) {
            s->setRetryPolicy({.attempts = 1, .timeoutMs = 20000, .firstDelayMs = 10});
            s->setRealtimeTiming({}, timers);
        }
        // Built in the body, after the tables and settings are in place, and held by pointer so
        // that the destructor can drop it ahead of the other members. The template step finishes
        // at once without doing anything.
        orchestrator = std::make_unique<SubscriptionServiceServiceImpl>(
            SubscriptionServiceServiceImpl::Dependencies{
                .backend = *device,
                .database = *local.db,
                .syncState = syncState,
                .progress = progress,
                .entities = entities,
                .associations = links,
                .children = children,
                .importMode = importMode,
                .office = office,
                .connectivity = &connectivity,
                .toasts = &toasts,
                .ensureEmailTemplates = []() -> QCoro::Task<void> { co_return; },
            },
            timers, SubscriptionServiceServiceImpl::Timing{});
        // These entries refer to objects the harness owns. The orchestrator is entered under its
        // interface `SubscriptionService`, so a lookup has to ask for that type.
        registry.registerReference<db::AppDatabase>(*local.db);
        registry.registerReference<UniversalEntityService>(entities);
        registry.registerReference<UniversalAssociationService>(links);
        registry.registerReference<UniversalOneToManyService>(children);
        registry.registerReference<SubscriptionService>(*orchestrator);
        // The view callbacks read the harness at call time, so resetting `context` in a test takes
        // effect at once. The zero timer stands for the next frame and fires only when the Qt
        // event loop runs.
        handler = std::make_unique<SessionHandler>(*device, preferences, registry,
                                                   SessionRootView{
                                                       .router = [this] { return &router; },
                                                       .context = [this] { return context.get(); },
                                                       .afterNextFrame = [](std::function<void()> fn) { QTimer::singleShot(0, fn); },
                                                   });
        if (withDeviceRegistry) {
            // The logout callback looks `handler` up when it is called, so it may run only while
            // the handler exists.
            devices = &registry.registerSingleton(std::make_unique<DeviceRegistryService>(DeviceRegistryService::Dependencies{
                .backend = *device,
                .preferences = preferences,
                .office = office,
                .appVersion = u"1.2.3"_qs,
                .logoutLocal = [this] { return handler->logout(SignOutScope::Local); },
                .timers = &timers,
            }));
        }
    }
    // The handler goes first, while the registry and the client it was given still exist, then the
    // orchestrator. Left to member order, the orchestrator would outlive the registry. Last, an
    // interceptor that a test left on the client is removed.
    ~SessionHarness() {
        handler.reset();
        orchestrator.reset();
        device->setSendInterceptor({});
    }

    // The name is put into the statement as it stands, so it has to be a valid SQL table name, and
    // the table needs an `id` column.
    std::size_t localRows(const QString& table) { return local.sql(u"SELECT id FROM "_qs + table).size(); }
    // Counts log lines that start with `prefix`; an empty prefix counts every line.
    static int count(const DebugLogCapture& log, const QString& prefix) {
        const QStringList lines = log.lines();
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); }));
    }
};

}  // namespace halvex::test
