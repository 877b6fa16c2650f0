// The sync orchestrator against the stand-in with a real encrypted cache: full and delta loads with
// their progress and markers, the weekly full load, the data-reset wipe, a running import, failed
// tables, the forced resync and the resume, unlock and network triggers on a manual clock.
#include "core/app_lifecycle.h"
#include "core/clock.h"
#include "data/database/daos/room_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/room.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/connectivity/fake_connectivity_service.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/email_templates/default_email_templates.h"
#include "data/services/import_mode/import_mode_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/sync_progress/sync_progress_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/subscription_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using namespace std::chrono_literals;

struct FakeLock : AppLockService {
    Stream<AppLockState> states = Stream<AppLockState>::replaying();
    Stream<AppLockState> observeState() const override { return states; }
    void lock() override { states.add(AppLockState{.locked = true}); }
};

void setOfficeColumn(qint64 office, const char* column, std::optional<Timestamp> value) {
    const Json v = value ? Json(value->toIsoUtc().toStdString()) : Json(nullptr);
    await(serviceClient()->from(u"office"_qs).update({{column, v}}).eq(u"id"_qs, office).execute());
}

struct OrchestratorHarness {
    Practice practice = createPractice(u"Praxis Abgleich"_qs);
    TestClient other = signedIn(practice.adminEmail);
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    ManualTimerSource timers;
    SyncStack sync{*device, *local.db, timers};
    FakeConnectivityService connectivity;
    FakeLock lock;
    RecordingToasts toasts;
    std::vector<SyncProgressState> states;
    Subscription progressSub = sync.progress.observeState().listen([this](const SyncProgressState& s) { states.push_back(s); });
    bool templatesFail = false;
    // What waiting for the calendar to list the week's appointments does; none: it lists them at once.
    std::function<void(const std::set<qint64>&)> weekShown;
    std::unique_ptr<SubscriptionServiceServiceImpl> orchestrator;

    OrchestratorHarness() {
        SubscriptionServiceServiceImpl::Dependencies deps = sync.orchestratorDependencies();
        deps.connectivity = &connectivity;
        deps.appLock = &lock;
        deps.toasts = &toasts;
        deps.ensureEmailTemplates = [this]() -> QCoro::Task<void> {
            if (templatesFail) throw std::runtime_error("Vorlagen kaputt");
            co_await ensureDefaultEmailTemplates(sync.entities, sync.office, *device);
        };
        deps.appointmentsShown = [this](std::set<qint64> ids) -> QCoro::Task<bool> {
            if (weekShown) weekShown(ids);
            co_return true;
        };
        orchestrator = std::make_unique<SubscriptionServiceServiceImpl>(deps, timers, SubscriptionServiceServiceImpl::Timing{});
    }
    ~OrchestratorHarness() {
        orchestrator.reset();
        device->setSendInterceptor({});
    }
    std::optional<Timestamp> marker(const QString& name) { return await(sync.syncState.getLastSync(name)); }
    Json insertRoom(const std::string& name) {
        return await(other->from(u"room"_qs).insert({{"office_id", practice.officeId}, {"name", name}}).select().single().rows());
    }
    std::size_t localRooms() { return local.sql(u"SELECT id FROM room"_qs).size(); }
    int count(const DebugLogCapture& log, const QString& prefix) {
        const QStringList lines = log.lines();
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); }));
    }
};

TEST(SubscriptionServiceITest, TheFirstLoadIsFullWithItsProgressAndConcurrentCallersJoinIt) {
    OrchestratorHarness h;
    h.insertRoom("Raum 1");
    h.insertRoom("Raum 2");
    DebugLogCapture log;
    EXPECT_FALSE(h.orchestrator->baseLoadDone());
    auto first = h.orchestrator->initialLoad();
    auto second = h.orchestrator->initialLoad();
    EXPECT_TRUE(log.contains(u"⏳ initialLoad already running — joining in-flight load."_qs));
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(h.count(log, u"✅ Initial load completed in "_qs), 1);
    EXPECT_TRUE(h.orchestrator->baseLoadDone());
    EXPECT_EQ(h.localRooms(), 2u);
    ASSERT_TRUE(h.marker(kGlobalSyncMarker));
    EXPECT_EQ(h.marker(kFullSyncMarker), h.marker(kGlobalSyncMarker));

    // Counting first, then the rows, then closed.
    ASSERT_GE(h.states.size(), 3u);
    auto counting = std::find_if(h.states.begin(), h.states.end(), [](const SyncProgressState& s) {
        return s.isActive && s.message == u"Datenmenge wird ermittelt…"_qs && s.total == 37 && s.completed == 0;
    });
    ASSERT_NE(counting, h.states.end());
    auto rows = std::find_if(counting, h.states.end(), [](const SyncProgressState& s) {
        return s.isActive && s.countsRows && s.message == u"Daten werden geladen…"_qs;
    });
    ASSERT_NE(rows, h.states.end());
    EXPECT_GE(rows->total, 2);
    EXPECT_FALSE(h.states.back().isActive);
    // The built-in e-mail templates were seeded at the end of the load.
    EXPECT_FALSE(await(h.other->from(u"email_templates"_qs).select(u"id"_qs).rows()).empty());

    // The next load is a delta load: no dialog unless it still runs after 1.5 s.
    const std::size_t shown = h.states.size();
    h.insertRoom("Raum 3");
    await(h.orchestrator->initialLoad());
    EXPECT_EQ(h.states.size(), shown);
    EXPECT_EQ(h.localRooms(), 3u);
    EXPECT_EQ(h.count(log, u"✅ Initial load completed in "_qs), 2);
}

// A full load writes this week's appointments (Monday 00:00 up to the next Monday, deleted ones too, more
// than a page of them), all therapists and the week's patients (more than one request of ids) first, and
// waits for the calendar to list them with the short combine window still in place; the rest follows.
TEST(SubscriptionServiceITest, AFullLoadTakesThisWeeksAppointmentsWithTheirPeopleFirst) {
    OrchestratorHarness h;
    const QString office = QString::number(h.practice.officeId);
    const auto psql = [](const QString& q) { return StandIn::instance().psql(q).trimmed(); };
    const auto ids = [](const QString& lines) {
        std::set<qint64> out;
        for (const QString& l : lines.split(u'\n', Qt::SkipEmptyParts)) out.insert(l.trimmed().toLongLong());
        return out;
    };
    const qint64 therapist = addTherapist(h.practice, u"Katrin"_qs, u"Engel"_qs);
    psql(u"INSERT INTO public.patient (office_id, first_name, last_name) SELECT %1, 'Ida', 'Woche ' || g "
         u"FROM generate_series(1, 230) g;"_qs.arg(office));
    const qint64 outsider = addPatientRow(*h.other, h.practice.officeId, "Max", "Nachher");
    const QDate today = Clock::now().toLocal().date();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const auto at = [](const QDate& day, int minutes) {
        return u"'"_qs + Timestamp::localMidnight(day).addMicros(qint64(minutes) * 60000000).toIsoUtc() + u"'"_qs;
    };
    const QString first = u"(SELECT min(id) FROM public.patient WHERE office_id = %1 AND last_name LIKE 'Woche %')"_qs.arg(office);
    const QString columns = u"INSERT INTO public.appointment (office_id, patient_id, therapist_id, start, \"end\", status, deleted) "_qs;
    // 1100 in the week, five minutes every nine from Monday 00:05, over 230 patients.
    const QString nth = u"(SELECT id FROM public.patient WHERE office_id = %1 AND last_name LIKE 'Woche %' ORDER BY id "
                        u"OFFSET g % 230 LIMIT 1)"_qs.arg(office);
    psql(columns + u"SELECT %1, %2, %3, %4::timestamptz + (5 + 9 * g) * interval '1 minute', "
                   u"%4::timestamptz + (10 + 9 * g) * interval '1 minute', 'planned', false "
                   u"FROM generate_series(0, 1099) g;"_qs.arg(office, nth, QString::number(therapist), at(monday, 0)));
    // One minute long at the week's edges and in a gap (a deleted one); the outsider's with a therapist of their own.
    const qint64 other = addTherapist(h.practice, u"Jonas"_qs, u"Weber"_qs);
    struct Edge {
        QString start;
        bool deleted;
        qint64 patient;
        qint64 therapist;
    };
    const std::vector<Edge> edges{{at(monday, 0), false, 0, therapist},
                                  {at(monday.addDays(7), -1), false, 0, therapist},
                                  {at(monday, 5 + 9 * 500 + 5), true, 0, therapist},
                                  {at(monday, -1), false, outsider, other},
                                  {at(monday.addDays(7), 0), false, outsider, other}};
    for (const Edge& e : edges)
        psql(columns + u"SELECT %1, %2, %3, %4, %4::timestamptz + interval '1 minute', 'planned', %5;"_qs.arg(
                           office, e.patient ? QString::number(e.patient) : first, QString::number(e.therapist), e.start,
                           e.deleted ? u"true"_qs : u"false"_qs));
    psql(u"INSERT INTO public.prescription (office_id, patient_id, number_of_appointments) VALUES (%1, %2, 6);"_qs.arg(
        office, QString::number(outsider)));
    const QString week = u"FROM public.appointment WHERE office_id = %1 AND start >= %2 AND start < %3"_qs.arg(
        office, at(monday, 0), at(monday.addDays(7), 0));
    const std::set<qint64> weekIds = ids(psql(u"SELECT id "_qs + week));
    const std::set<qint64> weekPatients = ids(psql(u"SELECT DISTINCT patient_id "_qs + week));
    const std::size_t therapists = ids(psql(u"SELECT id FROM public.therapist WHERE office_id = %1"_qs.arg(office))).size();
    ASSERT_EQ(weekIds.size(), 1103u);
    ASSERT_EQ(weekPatients.size(), 230u);

    struct Seen {
        std::set<qint64> listed, appointments, patients;
        std::size_t therapists = 0, prescriptions = 0;
        UniversalDetailsService::Duration window{};
        bool appointmentChannel = false;
    };
    std::optional<Seen> seen;
    const auto local = [&](const char* table) {
        std::set<qint64> out;
        for (const auto& row : h.local.sql(u"SELECT id FROM "_qs + QString::fromLatin1(table))) out.insert(row.integer(u"id"_qs));
        return out;
    };
    h.weekShown = [&](const std::set<qint64>& listed) {
        seen = Seen{.listed = listed,
                    .appointments = local("appointment"),
                    .patients = local("patient"),
                    .therapists = local("therapist").size(),
                    .prescriptions = local("prescription").size(),
                    .window = UniversalDetailsService::combineDebounce(),
                    .appointmentChannel = h.sync.entities.channelSupervisor().channel(u"appointment"_qs) != nullptr};
    };
    await(h.orchestrator->initialLoad());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->listed, weekIds);
    EXPECT_EQ(seen->appointments, weekIds);
    EXPECT_EQ(seen->patients, weekPatients);
    EXPECT_EQ(seen->therapists, therapists);
    EXPECT_EQ(seen->prescriptions, 0u);
    EXPECT_EQ(seen->window, SubscriptionServiceServiceImpl::kWeekFirstCombineWindow);
    // The realtime channels start after the week, before the rest.
    EXPECT_FALSE(seen->appointmentChannel);
    EXPECT_TRUE(h.sync.entities.channelSupervisor().channel(u"appointment"_qs));
    // Then everything.
    EXPECT_EQ(local("appointment").size(), weekIds.size() + 2);
    EXPECT_TRUE(local("patient").count(outsider));
    EXPECT_EQ(local("prescription").size(), 1u);

    // A delta load does not ask again.
    seen.reset();
    await(h.orchestrator->initialLoad());
    EXPECT_FALSE(seen);
}

TEST(SubscriptionServiceITest, WeeklyFullLoadsAndDataResetsDecideAboutTheWipe) {
    OrchestratorHarness h;
    const Timestamp now = Timestamp::fromMicros(Clock::nowUtc().micros() / 1000000 * 1000000, true);
    ScopedFixedClock clock(now);
    await(h.orchestrator->initialLoad());
    const qint64 week = 604800LL * 1000000;

    struct Case {
        const char* name;
        qint64 fullSyncAge;  // µs before now
        bool weekly;
    };
    for (const Case c : {Case{"exactly seven days", week, false}, Case{"one second more", week + 1000000, true}}) {
        SCOPED_TRACE(c.name);
        DebugLogCapture log;
        await(h.sync.syncState.setLastSync(kFullSyncMarker, now.addMicros(-c.fullSyncAge)));
        await(h.sync.syncState.setLastSync(u"room"_qs, now));
        await(h.orchestrator->initialLoad());
        EXPECT_EQ(log.contains(u"🔄 Weekly full sync due — clearing all per-table sync states."_qs), c.weekly);
        // The weekly load writes the marker anew; a delta load leaves it.
        EXPECT_EQ(*h.marker(kFullSyncMarker), c.weekly ? now : now.addMicros(-c.fullSyncAge));
    }

    // A device with "__global__" but no "__full_sync__": delta, and the weekly interval starts now.
    await(h.sync.syncState.clearForTable(kFullSyncMarker));
    await(h.orchestrator->initialLoad());
    EXPECT_EQ(h.marker(kFullSyncMarker), std::optional<Timestamp>(now));

    // A data reset newer than the one acted on: the cache is emptied first, then loaded in full.
    await(h.local.db->roomDao().insertOrUpdate(Room{.id = 999999, .name = u"Nur lokal"_qs, .officeId = h.practice.officeId}));
    const Timestamp resetAt = now.addMicros(-60 * 1000000LL);
    setOfficeColumn(h.practice.officeId, "data_reset_at", resetAt);
    {
        DebugLogCapture log;
        const std::size_t before = h.states.size();
        await(h.orchestrator->initialLoad());
        EXPECT_TRUE(log.contains(u"🧹 Datenimport erkannt ("_qs + resetAt.toIsoString() + u") — lokalen Cache leeren."_qs))
            << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(h.local.sql(u"SELECT id FROM room WHERE id = 999999"_qs).empty());
        EXPECT_EQ(h.marker(kDataResetMarker), std::optional<Timestamp>(resetAt));
        EXPECT_GT(h.states.size(), before);  // full: with its dialog
    }
    // The same reset again: no wipe; the weekly clearing keeps the consumed reset.
    {
        DebugLogCapture log;
        await(h.orchestrator->initialLoad());
        EXPECT_FALSE(log.contains(u"🧹 Datenimport erkannt ("_qs + resetAt.toIsoString() + u") — lokalen Cache leeren."_qs));
        await(h.sync.syncState.setLastSync(kFullSyncMarker, now.addMicros(-week - 1000000)));
        await(h.orchestrator->initialLoad());
        EXPECT_TRUE(log.contains(u"🔄 Weekly full sync due — clearing all per-table sync states."_qs));
        EXPECT_EQ(h.marker(kDataResetMarker), std::optional<Timestamp>(resetAt));
        EXPECT_EQ(h.count(log, u"🧹 Datenimport erkannt"_qs), 0);
    }
}

TEST(SubscriptionServiceITest, ARunningImportStopsTheLoadAndItsEndRebuildsTheChannelsAndLoads) {
    OrchestratorHarness h;
    h.insertRoom("Raum");
    await(h.sync.office.initialLoadFromRemote());
    setOfficeColumn(h.practice.officeId, "import_running_since", Clock::nowUtc());
    DebugLogCapture log;
    int restRequests = 0;
    h.device->setSendInterceptor([&](const HttpRequest& r) -> QCoro::Task<void> {
        if (r.path == u"/rest/v1/room"_qs) ++restRequests;
        co_return;
    });
    await(h.orchestrator->initialLoad());
    EXPECT_TRUE(log.contains(u"⏸️ Datenimport laeuft — Initial-Load ausgesetzt."_qs));
    EXPECT_TRUE(h.orchestrator->baseLoadDone());
    EXPECT_EQ(restRequests, 0);
    EXPECT_FALSE(h.marker(kGlobalSyncMarker));
    EXPECT_EQ(h.localRooms(), 0u);

    // The 20 s poll sees the import end: channels rebuilt, a load runs.
    setOfficeColumn(h.practice.officeId, "import_running_since", std::nullopt);
    h.timers.advance(20s);
    ASSERT_TRUE(spinUntil([&] { return log.contains(u"▶️ Datenimport beendet — Daten werden neu geladen."_qs); }, 10000));
    EXPECT_TRUE(log.contains(u"✅ All services initialized and subscribed successfully (forced)!"_qs));
    ASSERT_TRUE(spinUntil([&] { return h.count(log, u"✅ Initial load completed in "_qs) == 1; }, 20000));
    EXPECT_EQ(h.localRooms(), 1u);
}

// Into an empty cache the import state of the practice the session names is asked while the practice's
// row loads (the row's request held here until the question is out), and its answer stops the load.
TEST(SubscriptionServiceITest, AnEmptyCacheAsksAboutARunningImportWhileThePracticeRowLoads) {
    OrchestratorHarness h;
    h.insertRoom("Raum");
    ASSERT_EQ(h.device->auth().currentSession()->officeId(), std::optional<qint64>(h.practice.officeId));
    setOfficeColumn(h.practice.officeId, "import_running_since", Clock::nowUtc());
    DebugLogCapture log;
    auto release = Stream<bool>::replaying();
    bool rowHeld = false, askedWhileHeld = false, released = false;
    int restRequests = 0;
    h.device->setSendInterceptor([&](const HttpRequest& r) -> QCoro::Task<void> {
        if (r.path == u"/rest/v1/room"_qs) ++restRequests;
        if (r.path != u"/rest/v1/office"_qs) co_return;
        if (r.query.contains("import_running_since")) {
            if (!released) askedWhileHeld = true;
            co_return;
        }
        if (released) co_return;
        rowHeld = true;
        co_await release.first();
    });
    auto load = h.orchestrator->initialLoad();
    ASSERT_TRUE(spinUntil([&] { return rowHeld; }));
    spinUntil([&] { return askedWhileHeld; }, 20000);
    released = true;
    release.add(true);
    await(std::move(load));
    EXPECT_TRUE(askedWhileHeld);
    EXPECT_TRUE(log.contains(u"⏸️ Datenimport laeuft — Initial-Load ausgesetzt."_qs));
    EXPECT_TRUE(h.orchestrator->baseLoadDone());
    EXPECT_EQ(restRequests, 0);
    EXPECT_EQ(h.localRooms(), 0u);
    // The practice's row was loaded all the same.
    EXPECT_EQ(await(h.sync.office.getOffice())->id, std::optional<qint64>(h.practice.officeId));
    setOfficeColumn(h.practice.officeId, "import_running_since", std::nullopt);
}

TEST(SubscriptionServiceITest, FailedTablesAreNamedInOneToastAndAllFailedChangesNoMarker) {
    OrchestratorHarness h;
    const QStringList failing{u"room"_qs, u"patient"_qs, u"invoice"_qs, u"therapist"_qs, u"treatment"_qs};
    bool offline = false;
    h.device->setSendInterceptor([&](const HttpRequest& r) -> QCoro::Task<void> {
        const QString table = r.path.mid(QStringLiteral("/rest/v1/").size());
        if (offline || (r.path.startsWith(u"/rest/v1/"_qs) && failing.contains(table)))
            throw BackendException(BackendException::Kind::Network, 0, std::nullopt, u"offline"_qs);
        co_return;
    });
    DebugLogCapture log;
    await(h.orchestrator->initialLoad());
    ASSERT_EQ(h.toasts.of(u"warning"_qs).size(), 1);
    const QString toast = h.toasts.of(u"warning"_qs)[0];
    EXPECT_TRUE(toast.startsWith(u"Einige Daten konnten nicht geladen werden ("_qs)) << toast.toStdString();
    EXPECT_TRUE(toast.endsWith(u", …). Die Synchronisation wird automatisch wiederholt."_qs)) << toast.toStdString();
    int named = 0;
    for (const QString& label : {u"Räume"_qs, u"Patienten"_qs, u"Rechnungen"_qs, u"Therapeuten"_qs, u"Leistungen"_qs})
        named += toast.contains(label) ? 1 : 0;
    EXPECT_EQ(named, 3);
    EXPECT_EQ(h.count(log, u"⚠️ Initial load: 5 Tabellen fehlgeschlagen ("_qs), 1);
    EXPECT_TRUE(h.marker(kGlobalSyncMarker));

    // Offline: every entry fails, no toast, no marker changes, the load still counts as done.
    const auto global = h.marker(kGlobalSyncMarker);
    h.orchestrator->resetInitialBaseLoad();
    offline = true;
    await(h.orchestrator->initialLoad());
    EXPECT_EQ(h.toasts.of(u"warning"_qs).size(), 1);
    EXPECT_EQ(h.marker(kGlobalSyncMarker), global);
    EXPECT_TRUE(h.orchestrator->baseLoadDone());
    EXPECT_EQ(h.count(log, u"⚠️ Initial load: 37 Tabellen fehlgeschlagen ("_qs), 1);
}

TEST(SubscriptionServiceITest, ADeltaLoadStillRunningAfterOneAndAHalfSecondsShowsItsChanges) {
    OrchestratorHarness h;
    await(h.orchestrator->initialLoad());
    h.insertRoom("Neu 1");
    h.insertRoom("Neu 2");
    bool stall = false;
    int stalled = 0;
    Stream<int> release;
    h.device->setSendInterceptor([&](const HttpRequest& r) -> QCoro::Task<void> {
        if (stall && r.method == "GET" && r.path == u"/rest/v1/room"_qs) {
            ++stalled;
            co_await release.first();
        }
    });
    stall = true;
    const std::size_t before = h.states.size();
    auto load = h.orchestrator->initialLoad();
    ASSERT_TRUE(spinUntil([&] { return stalled > 0; }));
    spinFor(100);
    EXPECT_EQ(h.states.size(), before);
    h.timers.advance(1500ms);
    ASSERT_TRUE(spinUntil([&] {
        const auto& s = h.sync.progress.state();
        return s.isActive && s.countsRows && s.message == u"Änderungen werden geladen…"_qs;
    }));
    EXPECT_GE(h.sync.progress.state().total, 2);
    stall = false;
    release.add(1);
    await(std::move(load));
    EXPECT_FALSE(h.sync.progress.state().isActive);
    EXPECT_EQ(h.localRooms(), 2u);
}

TEST(SubscriptionServiceITest, AFailingLoadCleansUpAndReachesItsCallers) {
    OrchestratorHarness h;
    h.templatesFail = true;
    DebugLogCapture log;
    EXPECT_THROW(await(h.orchestrator->initialLoad()), std::runtime_error);
    EXPECT_TRUE(log.contains(u"❌ Initial load failed: Vorlagen kaputt"_qs));
    EXPECT_TRUE(h.orchestrator->baseLoadDone());
    EXPECT_FALSE(h.orchestrator->isLoadRunning());
    EXPECT_FALSE(h.sync.progress.state().isActive);
    EXPECT_EQ(UniversalDetailsService::combineDebounce(), UniversalDetailsService::kDefaultCombineDebounce);
    EXPECT_FALSE(BaseUniversalService::onRowsLoaded);
    EXPECT_FALSE(h.marker(kGlobalSyncMarker));
    // The next load runs.
    h.templatesFail = false;
    await(h.orchestrator->initialLoad());
    EXPECT_TRUE(h.marker(kGlobalSyncMarker));
}

TEST(SubscriptionServiceITest, ThePracticeRowFollowsItsOwnChannel) {
    OrchestratorHarness h;
    await(h.orchestrator->initialLoad());
    ASSERT_TRUE(h.sync.office.channelSupervisor());
    ASSERT_TRUE(spinUntil([&] {
        auto* ch = h.sync.office.channelSupervisor()->channel(u"office"_qs);
        return ch && ch->isJoined();
    }, 10000));
    await(h.other->from(u"office"_qs).update({{"name", "Praxis umbenannt"}}).eq(u"id"_qs, h.practice.officeId).execute());
    ASSERT_TRUE(spinUntil([&] {
        const auto office = await(h.sync.office.getOffice());
        return office && office->name == u"Praxis umbenannt"_qs;
    }, 10000));
    // A delete from the feed clears the local row.
    await(h.sync.office.applyChange(RealtimeChange{.table = u"office"_qs, .type = u"DELETE"_qs,
                                              .oldRecord = {{"id", h.practice.officeId}}}));
    EXPECT_FALSE(await(h.sync.office.getOffice()));
}

TEST(SubscriptionServiceITest, AForcedResyncWaitsForTheRunningLoadAndThenLoadsInFull) {
    OrchestratorHarness h;
    await(h.orchestrator->initialLoad());
    h.insertRoom("Neu");
    DebugLogCapture log;
    const std::size_t before = h.states.size();
    auto running = h.orchestrator->initialLoad();  // a delta load
    await(h.orchestrator->forceFullResync());
    await(std::move(running));
    EXPECT_TRUE(log.contains(u"🔁 Forced full resync requested — clearing sync state."_qs));
    EXPECT_TRUE(log.contains(u"⏳ initialLoad already running — full resync follows it."_qs));
    EXPECT_EQ(h.count(log, u"✅ Initial load completed in "_qs), 2);
    // The second load was full: its dialog opened.
    EXPECT_TRUE(std::any_of(h.states.begin() + qsizetype(before), h.states.end(),
                            [](const SyncProgressState& s) { return s.message == u"Datenmenge wird ermittelt…"_qs; }));
    EXPECT_EQ(h.localRooms(), 1u);
}

// The first read of the e-mail templates after `armed` is set (a load's step after all its tables) waits for
// the gate; the others pass.
QCoro::Task<void> holdTemplatesRequest(bool* armed, bool* held, Stream<bool> gate, HttpRequest r) {
    if (!*armed || r.path != u"/rest/v1/email_templates"_qs) co_return;
    *armed = false;
    *held = true;
    co_await gate.first();
}

// The resume's resync runs into the cache of before when the practice check empties it: the running load
// ends without marking anything, and the first load after the wipe is its own (not joined to the running
// one) and reads the practice anew. No timing: a request of the first load, after its tables, is held until
// the second has started.
TEST(SubscriptionServiceITest, AWipeEndsTheRunningLoadAndTheLoadAfterItReadsThePracticeAnew) {
    OrchestratorHarness h;
    await(h.orchestrator->initialLoad());
    h.insertRoom("Raum 1");
    bool armed = true;
    bool held = false;
    Stream<bool> gate;
    h.device->setSendInterceptor([&armed, &held, gate](const HttpRequest& r) { return holdTemplatesRequest(&armed, &held, gate, r); });
    auto first = h.orchestrator->initialLoad();
    ASSERT_TRUE(spinUntil([&] { return held; }, 10000));

    DebugLogCapture log;
    h.orchestrator->resetInitialBaseLoad();
    await(h.local.db->clearAllTables());
    const std::size_t statesBefore = h.states.size();
    auto second = h.orchestrator->initialLoad();
    EXPECT_FALSE(log.contains(u"⏳ initialLoad already running — joining in-flight load."_qs));
    gate.add(true);
    try {
        await(std::move(first));
    } catch (const std::exception&) {
        // Ended by the wipe: its callers hear it.
    }
    await(std::move(second));

    // The practice's row is in the emptied cache again.
    EXPECT_EQ(h.local.sql(u"SELECT id FROM office"_qs).size(), 1u);
    EXPECT_TRUE(h.orchestrator->baseLoadDone());
    EXPECT_EQ(h.localRooms(), 1u);
    // Only the load after the wipe completed; it was a full one (the emptied cache had no marker).
    EXPECT_EQ(h.count(log, u"✅ Initial load completed in "_qs), 1);
    EXPECT_TRUE(std::any_of(h.states.begin() + qsizetype(statesBefore), h.states.end(),
                            [](const SyncProgressState& s) { return s.message == u"Datenmenge wird ermittelt…"_qs; }));
    EXPECT_TRUE(h.marker(kGlobalSyncMarker));
    EXPECT_FALSE(h.orchestrator->isLoadRunning());
}

TEST(SubscriptionServiceITest, ResumeUnlockAndNetworkReturnFollowTheirRules) {
    OrchestratorHarness h;
    await(h.orchestrator->initialLoad());
    auto loads = [&](const DebugLogCapture& log) { return h.count(log, u"✅ Initial load completed in "_qs); };
    // The loads of the rules below: a channel that joins late asks for a catch-up of its own, which a later
    // move of the clock runs; those are counted apart.
    RealtimeCatchUp& catchUp = h.orchestrator->realtimeCatchUp();
    auto ruleLoads = [&](const DebugLogCapture& log) {
        EXPECT_TRUE(spinUntil([&] { return !catchUp.isRunning(); }, 20000));
        return loads(log) - catchUp.runs();
    };
    DebugLogCapture log;

    // Within 900 s of the last load start: channels ensured, no load; minimised first: rebuilt.
    notifyAppLifecycle(AppLifecycleState::resumed);
    EXPECT_TRUE(log.contains(u"🔄 Window focused - checking realtime subscriptions."_qs));
    notifyAppLifecycle(AppLifecycleState::hidden);
    notifyAppLifecycle(AppLifecycleState::resumed);
    EXPECT_TRUE(log.contains(u"🔄 App resumed - force-restarting all realtime subscriptions."_qs));

    // The rebuilt channels subscribed again (their catch-up waits on the clock): one quiet catch-up load 3 s later.
    ASSERT_TRUE(spinUntil([&] { return h.orchestrator->realtimeCatchUp().isPending(); }, 20000));
    EXPECT_EQ(loads(log), 0);
    h.timers.advance(3s);
    ASSERT_TRUE(spinUntil([&] { return loads(log) == 1; }, 20000));
    EXPECT_EQ(catchUp.runs(), 1);
    EXPECT_TRUE(log.contains(u"🔄 Realtime-Kanal wieder verbunden — Delta-Sync fuer die Luecke."_qs));

    // A resume reloads only 900 s after the last load start.
    h.timers.advance(899s);
    notifyAppLifecycle(AppLifecycleState::resumed);
    spinFor(200);
    EXPECT_EQ(ruleLoads(log), 0);
    h.timers.advance(1s);
    notifyAppLifecycle(AppLifecycleState::resumed);
    ASSERT_TRUE(spinUntil([&] { return log.contains(u"✅ Resync completed."_qs); }, 20000))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(ruleLoads(log), 1);

    // Unlock after 299 s checks, after 300 s rebuilds; the 900 s rule decides about the reload.
    h.lock.states.add(AppLockState{.locked = true});
    h.timers.advance(299s);
    h.lock.states.add(AppLockState{.locked = false});
    EXPECT_TRUE(log.contains(u"🔓 Entsperrt — Realtime-Kanaele werden geprueft."_qs));
    EXPECT_EQ(h.count(log, u"✅ All services initialized and subscribed successfully (forced)!"_qs), 1);
    h.lock.states.add(AppLockState{.locked = true});
    h.timers.advance(300s);
    h.lock.states.add(AppLockState{.locked = false});
    EXPECT_TRUE(log.contains(u"🔓 Entsperrt nach 5 min — alle Realtime-Kanaele werden neu aufgebaut."_qs));
    EXPECT_EQ(h.count(log, u"✅ All services initialized and subscribed successfully (forced)!"_qs), 2);
    spinFor(200);
    EXPECT_EQ(ruleLoads(log), 1);  // 599 s after the last load start

    // The network: the first value triggers nothing; its return restarts the channels and loads.
    h.connectivity.setOnline(true);
    h.connectivity.setOnline(false);
    spinFor(100);
    EXPECT_EQ(h.count(log, u"🌐 Connectivity restored"_qs), 0);
    h.connectivity.setOnline(true);
    EXPECT_EQ(h.count(log, u"🌐 Connectivity restored — running delta sync + restarting subscriptions."_qs), 1);
    ASSERT_TRUE(spinUntil([&] { return !catchUp.isRunning() && loads(log) - catchUp.runs() == 2; }, 20000));
    EXPECT_TRUE(h.connectivity.initialised);
}

TEST(SubscriptionServiceITest, TheLoadFillsAnEmptyFederalStateFromThePostalCodeOnly) {
    OrchestratorHarness h;
    const auto setOffice = [&](const Json& fields) {
        await(serviceClient()->from(u"office"_qs).update(fields).eq(u"id"_qs, h.practice.officeId).execute());
    };
    const auto backendState = [&] {
        return await(serviceClient()->from(u"office"_qs).select(u"federal_state"_qs).eq(u"id"_qs, h.practice.officeId).rows())[0]
            .value("federal_state", Json());
    };
    struct Case {
        Json zip, stored, expected;
    };
    const std::vector<Case> cases = {
        {"80331", nullptr, "BY"},   // empty: filled
        {"80331", "", "BY"},        // blank counts as empty
        {"80331", "HE", "HE"},      // a state set by hand stays
        {"123", nullptr, nullptr},  // no German postal code: nothing written
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zip.dump() + " " + c.stored.dump());
        setOffice({{"zip", c.zip}, {"federal_state", c.stored}});
        await(h.sync.office.initialLoadFromRemote());
        await(h.sync.office.backfillFederalStateIfMissing());
        EXPECT_EQ(backendState(), c.expected);
    }
    // The orchestrator starts it at the end of each load.
    setOffice({{"zip", "10115"}, {"federal_state", nullptr}});
    await(h.orchestrator->initialLoad());
    EXPECT_TRUE(spinUntil([&] { return backendState() == Json("BE"); }, 10000));
}

}  // namespace
}  // namespace halvex
