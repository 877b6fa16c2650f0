/*
 * Fills the local cache from the backend and keeps it current through realtime channels. App
 * resume, unlock, restored connectivity, the end of an import and a channel that came back all
 * lead to startLoad, which lets one load run and has later callers join it. The load itself is
 * runInitialLoad: it picks a full or a delta load from the sync-state markers, then loads the
 * tables side by side. A sign-out can destroy the service and a wipe can empty the cache while a
 * coroutine waits, so the steps check for both before they go on.
 */
#include "data/services/universal/subscription_service.h"

#include "core/app_lifecycle.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/exception_text.h"
#include "data/database/app_database.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/connectivity/connectivity_service.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/email_templates/default_email_templates.h"
#include "data/services/import_mode/import_mode_service.h"
#include "data/services/office/office_service.h"
#include "data/services/sync_progress/sync_progress_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <QElapsedTimer>
#include <climits>
#include <QPointer>

namespace halvex {

namespace {

// Must equal the number of rows in loadEntries. It is the total of the progress dialog while that
// counts entries, and a load whose failures reach it is treated as failed completely: no sync
// marker and no toast.
constexpr int kEntryCount = 37;

// Ends a step whose orchestrator went away while it waited (a sign-out resets the services).
void throwIfClosed(const QPointer<SubscriptionServiceServiceImpl>& self) {
    // Meant for use inside a try block: the surrounding catch turns it into an ordinary failed
    // check, which then returns without touching a member.
    if (!self) throw std::runtime_error("sync orchestrator closed");
}

// The combine window of the read models for the span of one load: set as the load goes on, the one before
// it back when the load ends (also when it ends early).
class LoadCombineWindow {
public:
    // The window is a static setting of the details service and not one of this object, so it has
    // to be put back by whoever changes it. Constructing this only remembers the value; nothing
    // changes until set is called.
    LoadCombineWindow() : m_before(UniversalDetailsService::combineDebounce()) {}
    ~LoadCombineWindow() { UniversalDetailsService::setCombineDebounce(m_before); }
    LoadCombineWindow(const LoadCombineWindow&) = delete;
    LoadCombineWindow& operator=(const LoadCombineWindow&) = delete;
    void set(UniversalDetailsService::Duration window) { UniversalDetailsService::setCombineDebounce(window); }
    void restore() { UniversalDetailsService::setCombineDebounce(m_before); }

private:
    UniversalDetailsService::Duration m_before;
};

}  // namespace

// One load that any number of callers wait for.
struct SubscriptionServiceServiceImpl::LoadRun {
    // Set by drive just before it signals finished. join looks here first, so it does not wait for
    // a run that has already ended.
    bool done = false;
    // The cache it loads into was emptied: it writes no marker and counts nothing as loaded.
    bool wiped = false;
    // Stays with the run, so every caller that joined it gets the same exception.
    std::exception_ptr error;
    Stream<bool> finished = Stream<bool>::replaying();
};

// What one load shares with its delayed dialog and its entries.
struct SubscriptionServiceServiceImpl::LoadState {
    // Tells a row count still under way for the delayed dialog that the load is over, so that no
    // dialog opens after it.
    bool ended = false;
    bool dialogShown = false;
    // Labels, not table names, in the order in which the entries failed. Its size is what gets
    // compared with kEntryCount.
    QStringList failed;
};

// Pairs the label shown to the user with the table. The office row is the exception among them:
// runEntry loads it through the office service instead of looking for a universal service. A new
// row needs kEntryCount raised with it.
const std::vector<SubscriptionServiceServiceImpl::LoadEntry>& SubscriptionServiceServiceImpl::loadEntries() {
    static const std::vector<LoadEntry> entries = {
        {u"Praxisdaten"_qs, u"office"_qs},
        {u"Benutzer"_qs, u"user_profile"_qs},
        {u"Einladungen"_qs, u"office_invitation"_qs},
        {u"Therapeuten"_qs, u"therapist"_qs},
        {u"Leistungen"_qs, u"treatment"_qs},
        {u"Leistungsblöcke"_qs, u"heilpraktiker_service_block"_qs},
        {u"Patienten"_qs, u"patient"_qs},
        {u"Patientenbilder"_qs, u"patient_images"_qs},
        {u"Rezepte"_qs, u"prescription"_qs},
        {u"Termine"_qs, u"appointment"_qs},
        {u"Rechnungen"_qs, u"invoice"_qs},
        {u"Kontoeingänge"_qs, u"bank_transaction"_qs},
        {u"Tagesnotizen"_qs, u"calendar_day_note"_qs},
        {u"E-Mail-Vorlagen"_qs, u"email_templates"_qs},
        {u"Praxisdokumente"_qs, u"office_document"_qs},
        {u"Unterschriften"_qs, u"patient_signature"_qs},
        {u"Versendete E-Mails"_qs, u"sent_email"_qs},
        {u"Beschwerden"_qs, u"pain_areas"_qs},
        {u"Räume"_qs, u"room"_qs},
        {u"Berufsgenossenschaften"_qs, u"accident_insurer"_qs},
        {u"Anamnesebögen"_qs, u"anamnesis_form"_qs},
        {u"Warteliste"_qs, u"waitlist_entries"_qs},
        {u"Briefservice"_qs, u"letter_dispatch"_qs},
        {u"Empfehlungen"_qs, u"patient_referral"_qs},
        {u"Therapeut-Leistungen"_qs, u"therapist_treatment"_qs},
        {u"Rezept-Leistungen"_qs, u"prescription_treatment"_qs},
        {u"Termin-Leistungen"_qs, u"appointment_treatment"_qs},
        {u"Abwesenheiten"_qs, u"therapist_absence"_qs},
        {u"Meetings"_qs, u"therapist_meetings"_qs},
        {u"Arbeitszeiten"_qs, u"therapist_working_hours"_qs},
        {u"Dienstplan"_qs, u"therapist_shifts"_qs},
        {u"Rechnungsposten"_qs, u"invoice_item"_qs},
        {u"Leistungsblock-Positionen"_qs, u"heilpraktiker_service_block_item"_qs},
        {u"Termin-Heilpraktiker-Positionen"_qs, u"appointment_heilpraktiker_item"_qs},
        {u"Kostenträger"_qs, u"health_insurer"_qs},
        {u"GKV-Tarife"_qs, u"gkv_tariff"_qs},
        {u"GKV-Abrechnungsläufe"_qs, u"gkv_billing_run"_qs},
    };
    return entries;
}

// The tables of loadEntries without office, whose channel startRealtimeSubscriptions opens through
// the office service. The channels are requested in this order, so the ones in front get their
// joins out first.
const std::vector<QString>& SubscriptionServiceServiceImpl::realtimeOrder() {
    static const std::vector<QString> order = {
        u"user_profile"_qs, u"office_invitation"_qs, u"appointment"_qs, u"therapist"_qs, u"treatment"_qs,
        u"heilpraktiker_service_block"_qs, u"patient"_qs, u"patient_images"_qs, u"prescription"_qs, u"pain_areas"_qs,
        u"bank_transaction"_qs, u"calendar_day_note"_qs,
        u"therapist_treatment"_qs, u"prescription_treatment"_qs, u"appointment_treatment"_qs,
        u"invoice"_qs, u"email_templates"_qs, u"office_document"_qs, u"patient_signature"_qs, u"room"_qs,
        u"accident_insurer"_qs, u"anamnesis_form"_qs, u"waitlist_entries"_qs, u"letter_dispatch"_qs,
        u"patient_referral"_qs, u"sent_email"_qs, u"health_insurer"_qs, u"gkv_tariff"_qs, u"gkv_billing_run"_qs,
        u"therapist_absence"_qs, u"therapist_working_hours"_qs, u"therapist_meetings"_qs, u"therapist_shifts"_qs,
        u"invoice_item"_qs, u"heilpraktiker_service_block_item"_qs, u"appointment_heilpraktiker_item"_qs,
    };
    return order;
}

// Listens to the triggers and then starts initializeServices without waiting for it. That
// coroutine runs inside the constructor up to its first wait, so the members and listeners it
// relies on have to be in place before the last line.
SubscriptionServiceServiceImpl::SubscriptionServiceServiceImpl(Dependencies deps, TimerSource& timers, Timing timing,
                                                               QObject* parent)
    : QObject(parent), m_deps(std::move(deps)), m_timers(timers), m_timing(timing),
      m_lockPolicy(timers, timing.lockThresholdMs) {
    m_baseLoadDoneChanges.add(false);
    m_lifecycle = appLifecycleChanges().listen(this, [this](const AppLifecycleState& s) { didChangeAppLifecycleState(s); });
    m_importChanges = m_deps.importMode.changes().listen(this, [this](const bool& running) { onImportModeChanged(running); });
    if (m_deps.appLock)
        m_lockStates = m_deps.appLock->observeState().listen(this, [this](const AppLockState& s) { onLockStateChanged(s); });
    // The hook is process-wide and not bound to this object's lifetime, hence the guarded pointer.
    // Which table came back does not matter, because the catch-up loads them all.
    RealtimeChannelSupervisor::onReconnected = [self = QPointer<SubscriptionServiceServiceImpl>(this)](const QString&) {
        if (self) self->realtimeCatchUp().request();
    };
    (void)initializeServices();
}

SubscriptionServiceServiceImpl::~SubscriptionServiceServiceImpl() {
    RealtimeChannelSupervisor::onReconnected = nullptr;
    // setRowsHook stores a plain pointer to the progress service. With a load still running the
    // hook is taken away here, so that rows arriving later do not reach for that service.
    if (BaseUniversalService::onRowsLoaded && m_running) BaseUniversalService::onRowsLoaded = nullptr;
}

// Built on first use. Several channels usually come back together after a dropped socket; the
// runner merges their requests into one quiet load.
RealtimeCatchUp& SubscriptionServiceServiceImpl::realtimeCatchUp() {
    if (!m_catchUp)
        m_catchUp = std::make_unique<RealtimeCatchUp>([this] { return catchUpAfterRealtimeGap(); }, m_timers,
                                                      m_timing.catchUp);
    return *m_catchUp;
}

bool SubscriptionServiceServiceImpl::hasSession() const {
    return m_deps.backend.auth().currentSession().has_value();
}

// Returns the first of the three services that has a loader for the table, or null when none has.
// The callers differ on null: the channel start skips the table, runEntry counts it as failed.
BaseUniversalService* SubscriptionServiceServiceImpl::serviceOf(const QString& table) const {
    for (BaseUniversalService* s : std::initializer_list<BaseUniversalService*>{&m_deps.entities, &m_deps.associations,
                                                                               &m_deps.children})
        if (s->hasLoader(table)) return s;
    return nullptr;
}

// Announces changes only, so repeated loads do not report the same state again. The field is set
// before the event goes out, so a listener that asks back sees the new value.
void SubscriptionServiceServiceImpl::setBaseLoadDone(bool done) {
    if (m_baseLoadDone == done) return;
    m_baseLoadDone = done;
    m_baseLoadDoneChanges.add(done);
}

QCoro::Task<void> SubscriptionServiceServiceImpl::initializeServices() {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    debugLog(u"--- Service Initialization Started ---"_qs);
    if (!hasSession()) {
        startRealtimeSubscriptions(false);
        initConnectivityOnce();
        co_return;
    }
    // Comes before the first wait, so connectivity is observed even if the service goes away
    // during the marker lookup below.
    initConnectivityOnce();
    // Into a cache that was never filled the load starts the channels once the calendar's week is in:
    // their joins would hold up its first requests, and the full load that follows takes every row anyway.
    const bool emptyCache = co_await neverSyncedBefore();
    if (!self) co_return;
    if (emptyCache) {
        debugLog(u"📡 Leerer Cache — Realtime-Kanaele starten nach der Woche des Kalenders."_qs);
        co_return;
    }
    startRealtimeSubscriptions(false);
}

// Without force, live channels and pending retries are left alone, which makes repeated calls
// cheap. With it each channel is built anew, as needed after a pause, a long lock or a lost
// connection.
void SubscriptionServiceServiceImpl::startRealtimeSubscriptions(bool force) {
    if (!hasSession()) {
        debugLog(u"📡 Keine Anmeldung — Realtime-Kanaele warten auf den Login."_qs);
        return;
    }
    m_deps.office.startSubscription(force);
    for (const QString& table : realtimeOrder()) {
        if (BaseUniversalService* s = serviceOf(table)) s->startTableSubscription(table, force);
    }
    debugLog(u"✅ All services initialized and subscribed successfully"_qs + (force ? u" (forced)"_qs : QString()) +
             u"!"_qs);
}

// The three pauses are all started before the first is waited for, so they run side by side.
QCoro::Task<void> SubscriptionServiceServiceImpl::pauseRealtimeSubscriptions() {
    auto a = m_deps.entities.pauseSubscriptions();
    auto b = m_deps.associations.pauseSubscriptions();
    auto c = m_deps.children.pauseSubscriptions();
    co_await std::move(a);
    co_await std::move(b);
    co_await std::move(c);
}

// ---- Loads

QCoro::Task<void> SubscriptionServiceServiceImpl::startLoad(bool quiet) {
    // A joining caller's quiet is ignored: whoever joins a quiet load gets no dialog of its own.
    if (m_running) {
        debugLog(u"⏳ initialLoad already running — joining in-flight load."_qs);
        return join(m_running);
    }
    // Checked and set with no wait in between: one load at a time.
    m_lastLoadStartMs = m_timers.monotonicMs();
    // The run is stored in m_running before drive starts, because drive runs at once up to its
    // first wait and anything it triggers there must already find a load running.
    auto run = std::make_shared<LoadRun>();
    m_running = run;
    (void)drive(run, quiet);
    return join(run);
}

// Takes the pointer by value, so the run stays alive for its waiters after m_running has let go of
// it.
QCoro::Task<void> SubscriptionServiceServiceImpl::join(std::shared_ptr<LoadRun> run) {
    if (!run->done) co_await run->finished.first();
    if (run->error) std::rethrow_exception(run->error);
}

// Called when the cache was emptied. The running load is marked and moved from m_running to
// m_wiped, so the next startLoad begins a run of its own instead of joining one whose rows are
// gone. drive makes that new run wait until the old one has ended.
void SubscriptionServiceServiceImpl::resetInitialBaseLoad() {
    setBaseLoadDone(false);
    if (!m_running) return;
    debugLog(u"🧹 Cache geleert — der laufende Abgleich endet, der nächste lädt für sich."_qs);
    m_running->wiped = true;
    m_wiped = std::exchange(m_running, nullptr);
}

// Carries one run from start to finish and lets no exception out: an error is stored in the run,
// and join rethrows it to the callers.
QCoro::Task<void> SubscriptionServiceServiceImpl::drive(std::shared_ptr<LoadRun> run, bool quiet) {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    try {
        // The load a wipe ended writes nothing more once this one runs.
        if (const std::shared_ptr<LoadRun> before = std::exchange(m_wiped, nullptr); before && !before->done)
            co_await before->finished.first();
        if (self) co_await runInitialLoad(run, quiet);
    } catch (...) {
        run->error = std::current_exception();
    }
    // After a wipe m_running may already hold the next run, hence the comparison. It is cleared
    // before finished is signalled, so a waiter that resumes at once, such as the loop in
    // forceFullResync, does not find the ended run there.
    if (self && m_running == run) m_running.reset();
    run->done = true;
    run->finished.add(true);
}

void SubscriptionServiceServiceImpl::setRowsHook() {
    SyncProgressService* progress = &m_deps.progress;
    BaseUniversalService::onRowsLoaded = [progress](const QString&, int rows) { progress->step(rows); };
}

// The order is: import check, data reset, weekly check, then the week ahead or the delayed dialog,
// then all tables, the default templates and last the markers. The markers come last so that a
// load cut short does not count as a finished one.
QCoro::Task<void> SubscriptionServiceServiceImpl::runInitialLoad(std::shared_ptr<LoadRun> run, bool quiet) {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    // Gone, or its cache emptied meanwhile: it goes no further.
    const auto ended = [&self, &run] { return !self || run->wiped; };
    debugLog(u"STEP 1: Loading base data..."_qs);
    // A signed-in user of no practice has nothing to load: every practice table would refuse them.
    if (hasSession() && !m_deps.backend.auth().currentSession()->officeId()) {
        debugLog(u"🏚️ Keiner Praxis zugewiesen — kein Abgleich."_qs);
        setBaseLoadDone(true);
        co_return;
    }
    QElapsedTimer stopwatch;
    stopwatch.start();
    // Into an empty cache the calendar's week comes first: from now until the calendar lists it, the read
    // models combine in the pass of the event loop after a change (few rows), so that no earlier change's
    // window holds it. Realtime then starts after the week too (see initializeServices).
    LoadCombineWindow combineWindow;
    // A forced load is known to be full, so the marker lookup is skipped. The flag is only read
    // here; a load that ends early because of an import leaves it for the next one.
    const bool weekFirst = m_forcedFullLoad || co_await neverSyncedBefore();
    if (ended()) co_return;
    if (weekFirst) combineWindow.set(kWeekFirstCombineWindow);
    // Set by isImportRunning when it had to fetch the office row, and used up by
    // consumeDataResetFlag, which then spares the second fetch.
    m_officeLoadedInRun = false;

    // During an import nothing is loaded, yet the base load counts as done so that nobody waits
    // for it. The real load follows from onImportModeChanged once the import ends.
    if (co_await isImportRunning()) {
        debugLog(u"⏸️ Datenimport laeuft — Initial-Load ausgesetzt."_qs);
        if (self) setBaseLoadDone(true);
        co_return;
    }
    if (ended()) co_return;
    if (!weekFirst) startRealtimeSubscriptions(false);

    // Asked before the weekly check. A reset clears the markers, the full-sync marker included, so
    // the same load does not find the weekly sync due as well.
    const bool reset = co_await consumeDataResetFlag();
    if (ended()) co_return;
    const bool weekly = co_await shouldRunFullSync();
    const bool markerFull = weekly || reset;
    if (ended()) co_return;
    if (weekly && !reset) {
        debugLog(u"🔄 Weekly full sync due — clearing all per-table sync states."_qs);
        co_await m_deps.syncState.clear();
        if (ended()) co_return;
        std::optional<Office> office;
        try {
            office = co_await m_deps.office.getOffice();
        } catch (const std::exception& e) {
            debugLog(u"⚠️ Praxis nicht lesbar: "_qs + QString::fromUtf8(e.what()));
        }
        if (ended()) co_return;
        // Clearing the states also dropped the note of which data reset was already handled.
        // Without writing it back, the next load would take the old reset for a new one and empty
        // the whole cache again.
        if (office && office->dataResetAt) co_await m_deps.syncState.setLastSync(kDataResetMarker, office->dataResetAt->toUtc());
    }
    if (ended()) co_return;
    const bool forced = std::exchange(m_forcedFullLoad, false);
    bool full = forced || markerFull || weekFirst;
    // The markers may have been cleared while this load was waiting, so the question is asked once
    // more before settling for a delta.
    if (!full) full = co_await neverSyncedBefore();
    if (ended()) co_return;

    auto state = std::make_shared<LoadState>();
    SyncProgressService& progress = m_deps.progress;
    Subscription deltaTimer;
    if (full) {
        // Starts with one step per entry, because the number of rows is not known yet;
        // startRowBasedProgress switches over when it is.
        progress.start(u"Datenmenge wird ermittelt…"_qs, kEntryCount);
        state->dialogShown = true;
        // The calendar's week first, joined in the short combine window: it shows once its rows are in.
        combineWindow.set(kWeekFirstCombineWindow);
        // Holds the ids of this week's appointments, or nothing when the step failed. The calendar
        // is waited for only with ids in hand, since an empty week would give it nothing to show.
        const std::set<qint64> week = co_await loadThisWeekFirst();
        if (ended()) co_return;
        if (!week.empty() && m_deps.appointmentsShown) co_await m_deps.appointmentsShown(week);
        if (ended()) co_return;
        if (weekFirst) startRealtimeSubscriptions(false);
        co_await startRowBasedProgress();
        if (ended()) co_return;
    } else if (!quiet) {
        // A delta that ends within the delay shows no dialog. A quiet load does not even set the
        // timer.
        deltaTimer = m_timers.singleShot(std::chrono::milliseconds(m_timing.deltaDialogDelayMs),
                                         [this, state] { (void)showDelayedDeltaDialog(state); });
    }
    // From here on rows arrive in bulk, so the read models combine for longer instead of
    // recomputing after every table.
    combineWindow.set(std::chrono::seconds(2));

    std::exception_ptr error;
    try {
        std::vector<QCoro::Task<bool>> running;
        running.reserve(loadEntries().size());
        // Each entry starts as it is pushed, so all of them are under way before the first is
        // waited for. A failing table is caught in runEntry and does not stop the others.
        for (const auto& entry : loadEntries()) running.push_back(runEntry(entry, state));
        for (auto& task : running) co_await std::move(task);
        // Leaves through the catch below, so the callers get an error instead of an apparent
        // success and no marker is written for a cache that was emptied.
        if (ended()) throw std::runtime_error(self ? "cache emptied during the load" : "sync orchestrator closed");
        // The counted rows are in; what the template step loads must not push the progress
        // further.
        BaseUniversalService::onRowsLoaded = nullptr;

        if (m_deps.ensureEmailTemplates) co_await m_deps.ensureEmailTemplates();
        else co_await ensureDefaultEmailTemplates(m_deps.entities, m_deps.office, m_deps.backend);
        if (ended()) throw std::runtime_error(self ? "cache emptied during the load" : "sync orchestrator closed");

        const int failedCount = int(state->failed.size());
        // One loaded table is enough for the marker: with 36 of 37 failed it is still written,
        // with all 37 failed it is not, and a cache that had no marker before then gets another
        // full load.
        if (failedCount < kEntryCount) {
            const Timestamp now = Clock::nowUtc();
            co_await m_deps.syncState.setLastSync(kGlobalSyncMarker, now);
            if (ended()) throw std::runtime_error(self ? "cache emptied during the load" : "sync orchestrator closed");
            // A delta load leaves an existing full-sync marker as it is, so the weekly interval
            // counts from the last full load. A missing one, as after a forced resync, is written
            // now.
            const bool fullMarked = markerFull || !(co_await m_deps.syncState.getLastSync(kFullSyncMarker));
            if (ended()) throw std::runtime_error(self ? "cache emptied during the load" : "sync orchestrator closed");
            if (fullMarked) co_await m_deps.syncState.setLastSync(kFullSyncMarker, now);
            debugLog(u"✅ Initial load completed in "_qs + QString::number(stopwatch.elapsed()) + u"ms."_qs);
        }
        if (failedCount > 0) {
            debugLog(u"⚠️ Initial load: "_qs + QString::number(failedCount) + u" Tabellen fehlgeschlagen ("_qs +
                     state->failed.join(u", "_qs) + u") — diese Tabellen laden beim naechsten Lauf erneut."_qs);
            if (failedCount < kEntryCount && !ended() && hasSession()) {
                // Names at most three tables: three failures read "A, B, C", five read "A, B, C,
                // …". The log line above has them all.
                const QString shown = QStringList(state->failed.mid(0, 3)).join(u", "_qs) +
                                      (failedCount >= 4 ? u", …"_qs : QString());
                ToastService& toasts = m_deps.toasts ? *m_deps.toasts : ToastService::shared();
                toasts.logWarning(m_deps.rootContext ? m_deps.rootContext() : nullptr, u"Einige Daten konnten nicht geladen werden ("_qs + shown +
                                               u"). Die Synchronisation wird automatisch wiederholt."_qs);
            }
        }
    } catch (...) {
        // Kept instead of rethrown at once, so the cleanup below runs for failed loads too. The
        // rethrow at the end hands it to drive.
        error = std::current_exception();
    }
    if (error) debugLog(u"❌ Initial load failed: "_qs + exceptionText(error, u"unbekannter Fehler"_qs));
    // The end of every load, also a failed one.
    combineWindow.restore();
    BaseUniversalService::onRowsLoaded = nullptr;
    // The timer and the flag cover different moments: cancel stops a dialog whose delay still
    // runs, the flag one whose row count is already under way.
    state->ended = true;
    deltaTimer.cancel();
    // A load a wipe ended leaves the dialog to the load after it.
    if (state->dialogShown && self && (!run->wiped || !m_running)) progress.finish();
    // Also reached after a failed load, so the app goes on with whatever the cache holds instead
    // of waiting for good.
    if (!ended()) {
        setBaseLoadDone(true);
        (void)m_deps.office.backfillFederalStateIfMissing();
    }
    if (error) std::rethrow_exception(error);
}

// Loads the current week's appointments, their patients and the therapists, so the calendar can
// show before the full load. A failure is only logged, because the full load fetches the same rows
// again.
QCoro::Task<std::set<qint64>> SubscriptionServiceServiceImpl::loadThisWeekFirst() {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    std::set<qint64> appointments;
    BaseUniversalService* appointmentRows = serviceOf(u"appointment"_qs);
    BaseUniversalService* therapistRows = serviceOf(u"therapist"_qs);
    BaseUniversalService* patientRows = serviceOf(u"patient"_qs);
    if (!appointmentRows || !therapistRows || !patientRows) co_return appointments;
    const QDate today = Clock::now().toLocal().date();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday: a Wednesday goes back 1 - 3 = -2 days, a
    // Sunday 1 - 7 = -6.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // Both ends are local midnights turned into UTC, each for its own date, so a week with a clock
    // change keeps its right length. The end is exclusive: an appointment at midnight of the next
    // Monday belongs to the next week.
    const std::string from = Timestamp::localMidnight(monday).toIsoUtc().toStdString();
    const std::string to = Timestamp::localMidnight(monday.addDays(7)).toIsoUtc().toStdString();
    QElapsedTimer stopwatch;
    stopwatch.start();
    QString failure;
    try {
        // Started before the appointments are asked for, so the two requests overlap.
        auto therapists = therapistRows->loadRowsAhead(u"therapist"_qs);
        Json week;
        // Holds back a failure of the week until the therapists' request has ended; it is rethrown
        // only then, so that no started task is left behind.
        std::exception_ptr weekFailure;
        try {
            week = co_await appointmentRows->loadRowsAhead(
                u"appointment"_qs, [from, to](QueryBuilder& q) { q.gte(u"start"_qs, from).lt(u"start"_qs, to); });
        } catch (...) {
            weekFailure = std::current_exception();
        }
        co_await std::move(therapists);
        if (weekFailure) std::rethrow_exception(weekFailure);
        if (!self) co_return appointments;
        std::set<qint64> patients;
        const auto idIn = [](const Json& row, const char* column, std::set<qint64>& into) {
            // Skips a missing or null column, such as an appointment without a patient. The sets
            // drop duplicates, so a patient with three appointments is requested once.
            if (auto it = row.find(column); it != row.end() && it->is_number_integer()) into.insert(it->get<qint64>());
        };
        for (const Json& row : week) {
            idIn(row, "id", appointments);
            idIn(row, "patient_id", patients);
        }
        // In parts that keep the request's address short.
        constexpr std::size_t kIdsPerRequest = 200;
        std::vector<qint64> ids(patients.begin(), patients.end());
        // With 450 patients this makes three requests, of 200, 200 and 50 ids. With none it makes
        // no request.
        for (std::size_t at = 0; at < ids.size(); at += kIdsPerRequest) {
            Json part = Json::array();
            for (std::size_t i = at; i < std::min(ids.size(), at + kIdsPerRequest); ++i) part.push_back(ids[i]);
            co_await patientRows->loadRowsAhead(u"patient"_qs, [part](QueryBuilder& q) { q.in(u"id"_qs, part); });
            if (!self) co_return appointments;
        }
        debugLog(u"🗓️ This week's "_qs + QString::number(appointments.size()) + u" appointments and "_qs +
                 QString::number(patients.size()) + u" patients loaded ahead in "_qs +
                 QString::number(stopwatch.elapsed()) + u"ms."_qs);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        debugLog(u"⚠️ This week ahead of the load failed, the full load follows: "_qs + failure);
        // The appointments may be in while their patients are not. An empty result keeps the
        // caller from announcing such a half-loaded week.
        appointments.clear();
    }
    co_return appointments;
}

// Reports failure through its result and the shared list instead of an exception, at least for
// standard ones. A table without a service keeps ok at false and so counts as failed.
QCoro::Task<bool> SubscriptionServiceServiceImpl::runEntry(LoadEntry entry, std::shared_ptr<LoadState> state) {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    bool ok = false;
    try {
        if (entry.table == u"office") {
            ok = (co_await m_deps.office.initialLoadFromRemote()).has_value();
        } else if (BaseUniversalService* s = serviceOf(entry.table)) {
            ok = co_await s->loadTable(entry.table);
        }
    } catch (const std::exception& e) {
        debugLog(u"❌ "_qs + entry.label + u": "_qs + QString::fromUtf8(e.what()));
        ok = false;
    }
    if (!ok) state->failed << entry.label;
    if (!self) co_return ok;
    // Steps by entry only while the dialog counts entries. Once it counts rows, the rows hook
    // moves it, and a step here would count the same work twice.
    if (state->dialogShown && !state->ended && m_deps.progress.state().isActive && !m_deps.progress.state().countsRows)
        m_deps.progress.step(1, entry.label);
    co_return ok;
}

// Adds up the rows of the three services, counted side by side. The full load passes true and the
// delta dialog false for the hard-delete tables. A failed count throws, and both callers catch it.
QCoro::Task<qint64> SubscriptionServiceServiceImpl::countRemoteRows(bool includeHardDeleteTables) {
    auto a = m_deps.entities.countAllRemoteRows(includeHardDeleteTables);
    auto b = m_deps.associations.countAllRemoteRows(includeHardDeleteTables);
    auto c = m_deps.children.countAllRemoteRows(includeHardDeleteTables);
    qint64 sum = 0;
    for (const auto& [table, n] : co_await std::move(a)) sum += n;
    for (const auto& [table, n] : co_await std::move(b)) sum += n;
    for (const auto& [table, n] : co_await std::move(c)) sum += n;
    co_return sum;
}

// If the count fails or finds no rows, the dialog simply keeps stepping by entry.
QCoro::Task<void> SubscriptionServiceServiceImpl::startRowBasedProgress() {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    QString failure;
    try {
        const qint64 sum = co_await countRemoteRows(true);
        if (!self) co_return;
        if (sum >= 1) {
            // The dialog counts in int, so a larger sum is cut: 3,000,000,000 rows become
            // 2,147,483,647.
            m_deps.progress.switchToRowCounting(u"Daten werden geladen…"_qs, int(std::min<qint64>(sum, INT_MAX)));
            setRowsHook();
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) debugLog(u"⚠️ Zeilen-Vorabzaehlung fehlgeschlagen: "_qs + failure);
}

// Runs when the delay is over but opens the dialog only after the count. By then the load may have
// ended, the service may be gone or there may be nothing to load; in each case no dialog appears.
QCoro::Task<void> SubscriptionServiceServiceImpl::showDelayedDeltaDialog(std::shared_ptr<LoadState> state) {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    QString failure;
    qint64 sum = 0;
    try {
        sum = co_await countRemoteRows(false);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        debugLog(u"⚠️ Delta-Sync-Dialog: Zaehlung fehlgeschlagen: "_qs + failure);
        co_return;
    }
    if (!self || state->ended || sum <= 0) co_return;
    state->dialogShown = true;
    // start opens the dialog, and the switch right after it replaces the entry total by the row
    // total.
    m_deps.progress.start(u"Änderungen werden geladen…"_qs, kEntryCount);
    m_deps.progress.switchToRowCounting(u"Änderungen werden geladen…"_qs, int(std::min<qint64>(sum, INT_MAX)));
    setRowsHook();
}

// The global marker is written near the end of a load, so a first load that was cut short still
// counts as never synced and is repeated in full.
QCoro::Task<bool> SubscriptionServiceServiceImpl::neverSyncedBefore() {
    co_return !(co_await m_deps.syncState.getLastSync(kGlobalSyncMarker)).has_value();
}

QCoro::Task<bool> SubscriptionServiceServiceImpl::shouldRunFullSync() {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    // Without a full-sync marker nothing is due here; the load writes one at its end and the
    // interval counts from then. At exactly the interval the answer is still no, since the
    // comparison is strict.
    const auto last = co_await m_deps.syncState.getLastSync(kFullSyncMarker);
    if (!last || !self) co_return false;
    co_return Clock::nowUtc().micros() - last->micros() > m_timing.fullLoadIntervalSeconds * 1000000;
}

// Compares the office's reset time with the last one handled here and empties the cache when it is
// newer. On failure it returns false and the load goes on without a reset.
QCoro::Task<bool> SubscriptionServiceServiceImpl::consumeDataResetFlag() {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    QString failure;
    try {
        // The import check of this load may have just loaded it.
        if (!std::exchange(m_officeLoadedInRun, false)) co_await m_deps.office.initialLoadFromRemote();
        throwIfClosed(self);
        const auto office = co_await m_deps.office.getOffice();
        throwIfClosed(self);
        if (!office || !office->dataResetAt) co_return false;
        const Timestamp resetAt = office->dataResetAt->toUtc();
        const auto consumed = co_await m_deps.syncState.getLastSync(kDataResetMarker);
        throwIfClosed(self);
        // An equal time means this reset was already handled: 10:00 against 10:00 does nothing,
        // 11:00 against 10:00 clears. Without a marker, any reset time counts as new.
        if (consumed && !(resetAt > *consumed)) co_return false;
        debugLog(u"🧹 Datenimport erkannt ("_qs + resetAt.toIsoString() + u") — lokalen Cache leeren."_qs);
        co_await m_deps.database.clearAllTables();
        throwIfClosed(self);
        co_await m_deps.syncState.clear();
        throwIfClosed(self);
        // Written last, after the tables and states are cleared. Interrupted before this point,
        // the next load finds the reset still open and clears again; written earlier, the clearing
        // of the states would remove it.
        co_await m_deps.syncState.setLastSync(kDataResetMarker, resetAt);
        co_return true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    debugLog(u"⚠️ Reset-Pruefung fehlgeschlagen: "_qs + failure);
    co_return false;
}

// Needs the office id, and on an empty cache it first has to fetch the office row. When the state
// cannot be determined it returns false, so an error here does not hold up the sync.
QCoro::Task<bool> SubscriptionServiceServiceImpl::isImportRunning() {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    QString failure;
    try {
        std::optional<qint64> officeId;
        if (const auto office = co_await m_deps.office.getOffice()) officeId = office->id;
        throwIfClosed(self);
        // Without the practice's row the row is loaded; the practice the session names is asked about
        // meanwhile, and its answer holds when the row is of that practice.
        std::optional<qint64> named;
        std::optional<QCoro::Task<bool>> namedCheck;
        if (!officeId) {
            const auto session = m_deps.backend.auth().currentSession();
            named = session ? session->officeId() : std::nullopt;
            // Starts the request at once, so it overlaps the loading of the office row.
            if (named) namedCheck.emplace(m_deps.importMode.check(*named));
            officeId = co_await m_deps.office.initialLoadFromRemote();
            throwIfClosed(self);
            m_officeLoadedInRun = officeId.has_value();
        }
        const bool namedRunning = namedCheck ? co_await std::move(*namedCheck) : false;
        throwIfClosed(self);
        if (!officeId) co_return false;
        m_deps.importMode.start(*officeId);
        // If the session names practice 7 and the row is of 7, the early answer counts. If the row
        // is of 8, that answer is dropped and 8 is asked about.
        if (namedCheck && named == officeId) co_return namedRunning;
        co_return co_await m_deps.importMode.check(*officeId);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    debugLog(u"⚠️ Import-Zustand unklar, Sync laeuft normal weiter: "_qs + failure);
    co_return false;
}

QCoro::Task<void> SubscriptionServiceServiceImpl::forceFullResync() {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    debugLog(u"🔁 Forced full resync requested — clearing sync state."_qs);
    // Set already here for a load that begins while the steps below wait. Such a load uses the
    // flag up, which is why it is set again before the final start.
    m_forcedFullLoad = true;
    for (;;) {
        // A running load is waited for, so that the full load really follows (its error is its callers').
        while (self && m_running) {
            debugLog(u"⏳ initialLoad already running — full resync follows it."_qs);
            try {
                co_await join(m_running);
            } catch (...) {
            }
        }
        if (!self) co_return;
        QString failure;
        try {
            co_await m_deps.database.repairSchema();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty()) debugLog(u"⚠️ Schema-Reparatur uebersprungen: "_qs + failure);
        if (!self) co_return;
        co_await m_deps.syncState.clear();
        if (!self) co_return;
        // A load that began during the repair or the clearing may write its markers after they
        // were cleared, and startLoad would only join it. The loop goes round until nothing runs.
        if (!m_running) break;  // a load started meanwhile: wait for it and clear again
    }
    m_forcedFullLoad = true;
    co_await startLoad(false);
}

// ---- Triggers

void SubscriptionServiceServiceImpl::didChangeAppLifecycleState(AppLifecycleState state) {
    switch (state) {
    case AppLifecycleState::resumed: (void)resubscribeOnResume(); break;
    case AppLifecycleState::paused:
    // Going to the background only leaves a note; the next resume acts on it. Losing the focus
    // alone, inactive, leaves none, so coming back from that merely checks the channels.
    case AppLifecycleState::hidden: m_forceRestartOnResume = true; break;
    case AppLifecycleState::inactive:
    case AppLifecycleState::detached: break;
    }
}

QCoro::Task<void> SubscriptionServiceServiceImpl::resubscribeOnResume() {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    // Taken before the session check, so a resume without a sign-in uses the note up as well.
    const bool force = std::exchange(m_forceRestartOnResume, false);
    if (!hasSession()) {
        debugLog(u"🔄 No active session - skipping resubscribe on resume."_qs);
        co_return;
    }
    debugLog(force ? u"🔄 App resumed - force-restarting all realtime subscriptions."_qs
                   : u"🔄 Window focused - checking realtime subscriptions."_qs);
    startRealtimeSubscriptions(force);
    if (m_resumeReloadRunning) co_return;
    // Counts from the start of the last load, whatever triggered it. The channels above are
    // checked on every resume, the data is reloaded only outside this interval.
    if (m_lastLoadStartMs && m_timers.monotonicMs() - *m_lastLoadStartMs < m_timing.resumeReloadIntervalMs) co_return;
    m_resumeReloadRunning = true;
    debugLog(u"🔄 Resyncing base data from remote after resume..."_qs);
    QString failure;
    try {
        co_await startLoad(false);
    } catch (...) {
        failure = exceptionText(std::current_exception(), u"unbekannter Fehler"_qs);
    }
    if (!self) co_return;
    if (failure.isEmpty()) debugLog(u"✅ Resync completed."_qs);
    else debugLog(u"Resync failed: "_qs + failure);
    // Reset after failures too, because the catch above swallows them; otherwise no later resume
    // would reload.
    m_resumeReloadRunning = false;
}

void SubscriptionServiceServiceImpl::onLockStateChanged(const AppLockState& state) {
    switch (m_lockPolicy.onLockState(state.locked)) {
    case LockResumeAction::forceRestart:
        // Whole minutes, rounded down: a lock of 150,000 ms is logged as 2 min.
        debugLog(u"🔓 Entsperrt nach "_qs + QString::number(m_lockPolicy.lastLockDurationMs() / 60000) +
                 u" min — alle Realtime-Kanaele werden neu aufgebaut."_qs);
        // Uses the same note as a return from the background, so resubscribeOnResume needs no
        // parameter for it.
        m_forceRestartOnResume = true;
        (void)resubscribeOnResume();
        break;
    case LockResumeAction::check:
        debugLog(u"🔓 Entsperrt — Realtime-Kanaele werden geprueft."_qs);
        (void)resubscribeOnResume();
        break;
    case LockResumeAction::none: break;
    }
}

void SubscriptionServiceServiceImpl::onImportModeChanged(bool running) {
    if (running) {
        debugLog(u"⏸️ Datenimport laeuft — Realtime pausiert, kein Abgleich."_qs);
        // A catch-up still waiting would start a load in the middle of the import, so it is
        // dropped before the channels are paused.
        realtimeCatchUp().cancel();
        (void)pauseRealtimeSubscriptions();
        return;
    }
    debugLog(u"▶️ Datenimport beendet — Daten werden neu geladen."_qs);
    startRealtimeSubscriptions(true);
    // The service is passed as a parameter and not captured: a parameter lives in the coroutine's
    // frame, while a capture would be gone with the lambda at the end of this method, with the
    // load still running.
    auto load = [](QPointer<SubscriptionServiceServiceImpl> self) -> QCoro::Task<void> {
        try {
            if (self) co_await self->startLoad(false);
        } catch (...) {
            // Logged by the load; nobody waits for this one.
        }
    };
    (void)load(this);
}

void SubscriptionServiceServiceImpl::initConnectivityOnce() {
    if (m_connectivityStarted || !m_deps.connectivity) return;
    // Set before init, so a failed init is not tried again. The listener below is attached in
    // either case.
    m_connectivityStarted = true;
    try {
        m_deps.connectivity->init();
    } catch (const std::exception& e) {
        debugLog(u"🌐 Verbindungsueberwachung laeuft bereits: "_qs + QString::fromUtf8(e.what()));
    }
    m_connectivity = m_deps.connectivity->observeConnectivity().listen(this, [this](const bool& online) {
        // Only online after a known offline counts. The first report after the start being online
        // triggers nothing, nor does a second online in a row.
        const bool restored = online && m_lastConnectivity == false;
        m_lastConnectivity = online;
        if (!restored) return;
        debugLog(u"🌐 Connectivity restored — running delta sync + restarting subscriptions."_qs);
        (void)resyncAfterConnectivityRestore();
    });
}

QCoro::Task<void> SubscriptionServiceServiceImpl::resyncAfterConnectivityRestore() {
    if (!hasSession()) {
        debugLog(u"🌐 Connectivity restored, but no active session — skipping resync."_qs);
        co_return;
    }
    // The channels are forced, since those from before the outage cannot be relied on to have
    // noticed it.
    startRealtimeSubscriptions(true);
    try {
        co_await startLoad(false);
    } catch (...) {
        debugLog(u"⚠️ Delta resync after reconnect failed: "_qs + exceptionText(std::current_exception(), u"unbekannter Fehler"_qs));
    }
}

QCoro::Task<void> SubscriptionServiceServiceImpl::catchUpAfterRealtimeGap() {
    QPointer<SubscriptionServiceServiceImpl> self(this);
    if (!hasSession() || m_deps.importMode.isImportRunning()) co_return;
    // The running load may have read a table before the gap closed, so it is waited for and not
    // relied on for the missed changes. Its error belongs to its own callers.
    if (m_running) {
        try {
            co_await join(m_running);
        } catch (...) {
        }
    }
    if (!self) co_return;
    debugLog(u"🔄 Realtime-Kanal wieder verbunden — Delta-Sync fuer die Luecke."_qs);
    // Quiet, so the user sees no dialog for a short gap. An error goes on to the catch-up runner,
    // which logs it.
    co_await startLoad(true);
}

}  // namespace halvex
