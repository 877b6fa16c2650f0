#pragma once

#include "core/stream.h"
#include "core/subscription.h"
#include "core/timer_source.h"
#include "data/services/app_lock/lock_resume_policy.h"
#include "data/services/universal/realtime_supervision.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace halvex {

class AppLockService;
class BackendClient;
class BaseUniversalService;
class ConnectivityService;
class ImportModeService;
class OfficeService;
class SyncProgressService;
class SyncStateService;
class ToastService;
class UniversalAssociationService;
class UniversalEntityService;
class UniversalOneToManyService;
enum class AppLifecycleState;
struct AppLockState;
namespace db {
class AppDatabase;
}

// The sync orchestrator: when the cache is filled from the backend and when the realtime channels run.
class SubscriptionService {
public:
    virtual ~SubscriptionService() = default;
    // Starts the realtime channels (when signed in) and the connectivity watch. Into a cache that was never
    // filled the load starts the channels, after the calendar's week.
    virtual QCoro::Task<void> initializeServices() = 0;
    // A load; a call while one runs joins it. Its error reaches the caller.
    virtual QCoro::Task<void> initialLoad() = 0;
    // A full reload of every table: waits for a running load, then clears the sync state and loads.
    virtual QCoro::Task<void> forceFullResync() = 0;
    // The cache is emptied (logout, another person or practice): nothing counts as loaded, and a running
    // load ends at its next step without marking anything; the next load is its own, not joined to it.
    virtual void resetInitialBaseLoad() = 0;
    // Whether a load of this session has ended; the current value and every change.
    virtual bool baseLoadDone() const = 0;
    virtual Stream<bool> baseLoadDoneChanges() const = 0;
};

// Sync markers in the sync-state store, beside the tables' watermarks.
inline const QString kGlobalSyncMarker = QStringLiteral("__global__");
inline const QString kFullSyncMarker = QStringLiteral("__full_sync__");
inline const QString kDataResetMarker = QStringLiteral("__data_reset__");

class SubscriptionServiceServiceImpl : public QObject, public SubscriptionService {
    Q_OBJECT
public:
    struct Dependencies {
        BackendClient& backend;
        db::AppDatabase& database;
        SyncStateService& syncState;
        SyncProgressService& progress;
        UniversalEntityService& entities;
        UniversalAssociationService& associations;
        UniversalOneToManyService& children;
        ImportModeService& importMode;
        OfficeService& office;
        ConnectivityService* connectivity = nullptr;  // none: no network watch
        AppLockService* appLock = nullptr;            // none: no unlock trigger
        ToastService* toasts = nullptr;               // none: the process-wide one
        // The view context of the root navigator for the failure toast; none or null: no toast is shown
        // (the toast service still writes its debug line).
        std::function<QObject*()> rootContext;
        // Seeds the built-in e-mail templates after each load; none: the default seeding.
        std::function<QCoro::Task<void>()> ensureEmailTemplates;
        // Awaits the calendar's read model listing these appointments (false after its time limit); none:
        // no wait. A full load keeps the short combine window of the read models until then.
        std::function<QCoro::Task<bool>(std::set<qint64> appointmentIds)> appointmentsShown;
    };
    struct Timing {
        qint64 resumeReloadIntervalMs = 900000;
        int deltaDialogDelayMs = 1500;
        qint64 fullLoadIntervalSeconds = 604800;
        qint64 lockThresholdMs = 300000;
        RealtimeCatchUpTiming catchUp;
    };

    // The 37 load entries: label and table, in list order; the first is the practice row.
    struct LoadEntry {
        QString label;
        QString table;
    };
    static const std::vector<LoadEntry>& loadEntries();
    // The tables of the realtime channels after the practice's own, in their order.
    static const std::vector<QString>& realtimeOrder();
    // The read models' combine window from the start of a load into an empty cache until the calendar
    // lists this week: a combination per pass of the event loop, as only the week's few rows arrive.
    static constexpr TimerSource::Duration kWeekFirstCombineWindow{0};

    SubscriptionServiceServiceImpl(Dependencies deps, TimerSource& timers, Timing timing, QObject* parent = nullptr);
    explicit SubscriptionServiceServiceImpl(Dependencies deps, QObject* parent = nullptr)
        : SubscriptionServiceServiceImpl(std::move(deps), TimerSource::system(), Timing{}, parent) {}
    ~SubscriptionServiceServiceImpl() override;

    QCoro::Task<void> initializeServices() override;
    QCoro::Task<void> initialLoad() override { return startLoad(false); }
    QCoro::Task<void> forceFullResync() override;
    void resetInitialBaseLoad() override;
    bool baseLoadDone() const override { return m_baseLoadDone; }
    Stream<bool> baseLoadDoneChanges() const override { return m_baseLoadDoneChanges; }

    void didChangeAppLifecycleState(AppLifecycleState state);
    bool isLoadRunning() const { return m_running != nullptr; }
    RealtimeCatchUp& realtimeCatchUp();

private:
    struct LoadRun;
    struct LoadState;

    QCoro::Task<void> startLoad(bool quiet);
    static QCoro::Task<void> join(std::shared_ptr<LoadRun> run);
    QCoro::Task<void> drive(std::shared_ptr<LoadRun> run, bool quiet);
    QCoro::Task<void> runInitialLoad(std::shared_ptr<LoadRun> run, bool quiet);
    // This week's appointments with their therapists and patients, ahead of the full load; their ids.
    QCoro::Task<std::set<qint64>> loadThisWeekFirst();
    QCoro::Task<bool> neverSyncedBefore();
    QCoro::Task<bool> shouldRunFullSync();
    QCoro::Task<bool> consumeDataResetFlag();
    QCoro::Task<bool> isImportRunning();
    QCoro::Task<void> startRowBasedProgress();
    QCoro::Task<void> showDelayedDeltaDialog(std::shared_ptr<LoadState> state);
    QCoro::Task<qint64> countRemoteRows(bool includeHardDeleteTables);
    QCoro::Task<bool> runEntry(LoadEntry entry, std::shared_ptr<LoadState> state);
    void startRealtimeSubscriptions(bool force = false);
    QCoro::Task<void> pauseRealtimeSubscriptions();
    QCoro::Task<void> resubscribeOnResume();
    void onLockStateChanged(const AppLockState& state);
    void onImportModeChanged(bool running);
    void initConnectivityOnce();
    QCoro::Task<void> resyncAfterConnectivityRestore();
    QCoro::Task<void> catchUpAfterRealtimeGap();
    bool hasSession() const;
    BaseUniversalService* serviceOf(const QString& table) const;
    void setBaseLoadDone(bool done);
    void setRowsHook();

    Dependencies m_deps;
    TimerSource& m_timers;
    Timing m_timing;
    LockResumePolicy m_lockPolicy;
    std::unique_ptr<RealtimeCatchUp> m_catchUp;

    bool m_baseLoadDone = false;
    Stream<bool> m_baseLoadDoneChanges = Stream<bool>::replaying();
    bool m_connectivityStarted = false;
    std::optional<bool> m_lastConnectivity;
    bool m_resumeReloadRunning = false;
    bool m_forceRestartOnResume = false;
    std::optional<qint64> m_lastLoadStartMs;  // monotonic
    bool m_forcedFullLoad = false;
    bool m_officeLoadedInRun = false;  // this load's import check loaded the practice row from the backend
    std::shared_ptr<LoadRun> m_running;
    // A load ended by a wipe that has not reached its end yet: the next load starts after it.
    std::shared_ptr<LoadRun> m_wiped;

    Subscription m_lifecycle;
    Subscription m_importChanges;
    Subscription m_lockStates;
    Subscription m_connectivity;
};

}  // namespace halvex
