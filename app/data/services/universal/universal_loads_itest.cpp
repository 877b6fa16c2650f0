// Loads of the sync engine against the backend stand-in into a real encrypted cache: full and delta
// loads in keyset pages, watermarks, the prune after a full load, retries against a failing or stalling
// transport, row counts, and the reconciliation of hard-delete tables.
#include "core/clock.h"
#include "core/stream.h"
#include "data/database/daos/room_dao.h"
#include "data/database/daos/sync_state_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/room.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/services/backend/backend_client.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"

#include <QSemaphore>
#include <QUrlQuery>

#include <qcoro/qcorotimer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace halvex {
namespace {

using namespace halvex::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The sync-state store, remembering every watermark written.
class RecordingSyncState : public SyncStateServiceImpl {
public:
    using SyncStateServiceImpl::SyncStateServiceImpl;
    QCoro::Task<void> setLastSync(QString table, Timestamp time) override {
        written.push_back({table, time});
        co_await SyncStateServiceImpl::setLastSync(table, time);
    }
    std::vector<std::pair<QString, Timestamp>> written;
};

// One REST request as the client sent it.
struct SentRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QString param(const char* key) const { return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); }
};

// A practice of its own, a client signed in to it, and the three sync services over a fresh cache.
struct SyncHarness {
    Practice practice = createPractice(u"Praxis Abgleich"_qs);
    TestClient seed = signedIn(practice.adminEmail);  // writes at the backend "from another device"
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    RecordingSyncState syncState{local.db->syncStateDao()};
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup};
    UniversalOneToManyService children{*device, lookup};

    // The REST requests to a table, and a step run before each (it may throw or wait).
    std::vector<SentRequest> sent;
    QString watched = u"room"_qs;
    std::function<QCoro::Task<void>(int index)> before;

    SyncHarness() {
        registerSyncTables(entities, links, children, *local.db);
        device->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.path != u"/rest/v1/"_qs + watched) co_return;
            sent.push_back({r.method, r.path, QUrlQuery(QString::fromUtf8(r.query))});
            if (before) {
                auto step = before;
                co_await step(int(sent.size()) - 1);
            }
        });
    }

    Json seedRows(const char* table, Json rows) {
        for (auto& r : rows) r["office_id"] = practice.officeId;
        return await(seed->from(QString::fromLatin1(table)).insert(rows).select().rows());
    }
    Json seedRooms(int n, const QString& prefix = u"Raum"_qs) {
        Json rows = Json::array();
        for (int i = 0; i < n; ++i) rows.push_back({{"name", (prefix + u' ' + QString::number(i)).toStdString()}});
        return seedRows("room", rows);
    }
    // The practice's rooms at the backend in load order of a delta load.
    Json remoteRoomsByUpdate() {
        return await(seed->from(u"room"_qs).select().order(u"updated_at"_qs).order(u"id"_qs).rows());
    }
    qint64 localCount(const char* table) {
        return local.sql(u"SELECT count(*) AS n FROM "_qs + QString::fromLatin1(table)).front().integer(u"n");
    }
    std::optional<Timestamp> watermark(const char* table) {
        return await(syncState.getLastSync(QString::fromLatin1(table)));
    }
};

Timestamp updatedAt(const Json& row) {
    return *Timestamp::parseIso(QString::fromStdString(row["updated_at"].get<std::string>()));
}
qint64 idOf(const Json& row) { return row["id"].get<qint64>(); }

struct HookRecorder {
    std::vector<std::pair<QString, int>> calls;
    HookRecorder() {
        BaseUniversalService::onRowsLoaded = [this](const QString& t, int n) { calls.push_back({t, n}); };
    }
    ~HookRecorder() { BaseUniversalService::onRowsLoaded = nullptr; }
};

TEST(UniversalLoadsITest, AnEmptyCacheFillsInFullInPagesByIdAndPrunesWhatTheBackendLacks) {
    SyncHarness h;
    const Json rows = h.seedRooms(2500);
    // Local rows the backend does not have: a soft-deleted one and a placeholder of a long-gone write.
    await(h.local.db->roomDao().insertAll({{.id = 999999999, .name = u"alt"_qs, .officeId = 1, .deleted = true},
                                           {.id = -5, .name = u"Platzhalter"_qs, .officeId = 1}}));
    HookRecorder hook;
    DebugLogCapture log;

    EXPECT_TRUE(await(h.entities.initialLoadFromRemote<Room>()));

    EXPECT_EQ(h.localCount("room"), 2500);
    EXPECT_TRUE(h.local.sql(u"SELECT id FROM room WHERE id IN (999999999, -5)"_qs).empty());
    ASSERT_EQ(h.sent.size(), 3u);
    for (const auto& r : h.sent) {
        EXPECT_EQ(r.param("order"), u"id.asc.nullslast"_qs);
        EXPECT_EQ(r.param("limit"), u"1000"_qs);
        EXPECT_EQ(r.param("select"), u"*"_qs);
    }
    EXPECT_FALSE(h.sent[0].query.hasQueryItem(u"id"_qs));
    EXPECT_EQ(h.sent[1].param("id"), u"gt."_qs + QString::number(idOf(rows[999])));
    EXPECT_EQ(h.sent[2].param("id"), u"gt."_qs + QString::number(idOf(rows[1999])));
    EXPECT_THAT(hook.calls,
                ElementsAre(std::pair(u"room"_qs, 1000), std::pair(u"room"_qs, 1000), std::pair(u"room"_qs, 500)));
    // The watermark is the largest updated_at, to the microsecond, in UTC.
    Timestamp newest = updatedAt(rows[0]);
    for (const auto& r : rows) newest = std::max(newest, updatedAt(r));
    ASSERT_TRUE(h.watermark("room"));
    EXPECT_EQ(h.watermark("room")->micros(), newest.micros());
    EXPECT_EQ(h.syncState.written.back().second, newest.toUtc());
    EXPECT_TRUE(log.contains(u"⬇️ Loading room from remote..."_qs));
    EXPECT_THAT(log.lines().join(u'\n').toStdString(),
                HasSubstr("✅ Successfully loaded 2500 entities for room from remote in "));
}

TEST(UniversalLoadsITest, ADeltaLoadPagesByUpdateAndStoresAWatermarkAfterEachPage) {
    SyncHarness h;
    h.seedRooms(2500);
    ScopedFixedClock clock(Clock::nowUtc());
    const Timestamp old = Clock::nowUtc().addMicros(-2LL * 3600 * 1000000);  // two hours: used unchanged
    await(h.syncState.setLastSync(u"room"_qs, old));
    h.syncState.written.clear();
    DebugLogCapture log;

    EXPECT_TRUE(await(h.entities.initialLoadFromRemote<Room>()));

    const Json remote = h.remoteRoomsByUpdate();
    ASSERT_EQ(remote.size(), 2500u);
    EXPECT_EQ(h.localCount("room"), 2500);
    ASSERT_EQ(h.sent.size(), 3u);
    EXPECT_EQ(h.sent[0].param("updated_at"), u"gt."_qs + old.toIsoUtc());
    EXPECT_EQ(h.sent[0].param("order"), u"updated_at.asc.nullslast,id.asc.nullslast"_qs);
    EXPECT_EQ(h.sent[1].param("updated_at"), u"gte."_qs + updatedAt(remote[999]).toIsoUtc());
    EXPECT_EQ(h.sent[2].param("updated_at"), u"gte."_qs + updatedAt(remote[1999]).toIsoUtc());
    const qint64 ms = 1000;
    std::vector<std::pair<QString, Timestamp>> expected = {{u"room"_qs, updatedAt(remote[999]).addMicros(-ms).toUtc()},
                                                           {u"room"_qs, updatedAt(remote[1999]).addMicros(-ms).toUtc()},
                                                           {u"room"_qs, updatedAt(remote[2499]).addMicros(-ms).toUtc()},
                                                           {u"room"_qs, updatedAt(remote[2499]).toUtc()}};
    EXPECT_EQ(h.syncState.written, expected);
    EXPECT_TRUE(log.contains(u"⬇️ Loading room from remote (since "_qs + old.toIsoUtc() + u")..."_qs));
}

TEST(UniversalLoadsITest, RowsUpdatedAtTheBackendBetweenPagesAllArrive) {
    SyncHarness h;
    const Json rows = h.seedRooms(2500);
    await(h.syncState.setLastSync(u"room"_qs, Clock::nowUtc().addMicros(-2LL * 3600 * 1000000)));
    // Before the second page: rows of the first page and of the part not read yet change elsewhere.
    std::vector<qint64> changed;
    for (int i : {0, 1, 2, 500, 999, 1000, 1001, 1500, 2499}) changed.push_back(idOf(rows[i]));
    h.before = [&](int index) -> QCoro::Task<void> {
        if (index != 1) co_return;
        Json ids = Json::array();
        for (qint64 id : changed) ids.push_back(id);
        co_await h.seed->from(u"room"_qs).update({{"name", "geändert"}}).in(u"id"_qs, ids).execute();
    };

    EXPECT_TRUE(await(h.entities.initialLoadFromRemote<Room>()));

    EXPECT_EQ(h.localCount("room"), 2500);
    const auto renamed = h.local.sql(u"SELECT id FROM room WHERE name = 'geändert'"_qs);
    EXPECT_EQ(renamed.size(), changed.size());
}

TEST(UniversalLoadsITest, ThePruneKeepsRowsWrittenDuringTheLoadAndPendingPlaceholders) {
    SyncHarness h;
    h.seedRooms(1500);
    auto& rooms = h.local.db->roomDao();
    await(rooms.insertAll(
        {{.id = 777777777, .name = u"veraltet"_qs, .officeId = 1}, {.id = -66, .name = u"alt"_qs, .officeId = 1}}));
    // While the last page is on its way: a row that arrived by realtime, and an optimistic placeholder.
    h.before = [&](int index) -> QCoro::Task<void> {
        if (index != 1) co_return;
        co_await rooms.insertAll({{.id = 888888888, .name = u"neu"_qs, .officeId = 1},
                                  {.id = -77, .name = u"Platzhalter"_qs, .officeId = 1}});
        h.entities.noteLocalWrites(u"room"_qs, {888888888});
        h.entities.addPendingPlaceholders(u"room"_qs, {-77});
    };

    EXPECT_TRUE(await(h.entities.initialLoadFromRemote<Room>()));

    EXPECT_EQ(h.localCount("room"), 1502);
    EXPECT_EQ(h.local.sql(u"SELECT id FROM room WHERE id IN (888888888, -77, 777777777, -66) ORDER BY id"_qs).size(),
              2u);
    EXPECT_FALSE(h.local.sql(u"SELECT id FROM room WHERE id = 888888888"_qs).empty());
    EXPECT_FALSE(h.local.sql(u"SELECT id FROM room WHERE id = -77"_qs).empty());

    // The next full load prunes the placeholder once its write has ended.
    h.before = nullptr;
    h.entities.removePendingPlaceholders(u"room"_qs, {-77});
    await(h.syncState.clearForTable(u"room"_qs));
    EXPECT_TRUE(await(h.entities.initialLoadFromRemote<Room>()));
    EXPECT_EQ(h.localCount("room"), 1500);
}

TEST(UniversalLoadsITest, FailedAndStalledRequestsAreTriedThreeTimes) {
    SyncHarness h;
    h.seedRooms(1500);
    const BaseUniversalService::RetryPolicy patient{.attempts = 3, .timeoutMs = 120000, .firstDelayMs = 500};
    h.entities.setRetryPolicy({.attempts = 3, .timeoutMs = 300, .firstDelayMs = 500});

    // The first request fails, the second is held beyond its time limit, the third answers. Only the held
    // one has the short limit: the requests that really go to the backend have time enough.
    Stream<bool> stall;
    bool stalled = false;
    h.before = [&](int index) -> QCoro::Task<void> {
        if (index == 0) throw BackendException::network(u"connection refused"_qs);
        if (index == 1) {
            h.entities.setRetryPolicy(patient);
            stalled = true;
            co_await stall.first();
            stalled = false;
            throw BackendException::network(u"given up"_qs);  // its answer is no longer awaited
        }
    };
    {
        DebugLogCapture log;
        EXPECT_TRUE(await(h.entities.initialLoadFromRemote<Room>()));
        stall.add(true);
        ASSERT_TRUE(spinUntil([&] { return !stalled; }));
        EXPECT_EQ(h.localCount("room"), 1500);
        const QStringList lines = log.lines();
        EXPECT_TRUE(lines.contains(
            u"⚠️ pagination page [0,999] for room failed (attempt 1/3): connection refused — retrying in 500ms"_qs))
            << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.contains(
            u"⚠️ pagination page [0,999] for room failed (attempt 2/3): timed out after 300 ms — retrying in 1000ms"_qs))
            << lines.join(u'\n').toStdString();
    }

    // A delta load whose second page fails three times: false, the first page and its watermark stay.
    h.entities.setRetryPolicy(patient);
    h.local.sql(u"DELETE FROM room"_qs);
    await(h.syncState.setLastSync(u"room"_qs, Clock::nowUtc().addMicros(-2LL * 3600 * 1000000)));
    h.sent.clear();
    h.before = [&](int index) -> QCoro::Task<void> {
        if (index >= 1) throw BackendException::network(u"network unreachable"_qs);
        co_return;
    };
    DebugLogCapture log;
    EXPECT_FALSE(await(h.entities.initialLoadFromRemote<Room>()));
    EXPECT_EQ(h.sent.size(), 4u);
    EXPECT_EQ(h.localCount("room"), 1000);
    const Json remote = h.remoteRoomsByUpdate();
    EXPECT_EQ(h.watermark("room")->micros(), updatedAt(remote[999]).micros() - 1000);
    EXPECT_TRUE(log.contains(u"❌ pagination page [1000,1999] for room giving up: network unreachable"_qs));
    EXPECT_TRUE(log.contains(u"❌ Failed to load entities for room from remote: network unreachable"_qs));
}

// A load by id requests the next page from a scan of the answer before it decodes the rows; a damaged
// answer still ends the load as a failure, with the rows of the pages before it kept.
TEST(UniversalLoadsITest, PagesByIdAreFetchedAheadOfTheirWritingButNotWithoutBound) {
    SyncHarness h;
    h.seedRooms(7000);
    std::vector<std::pair<QString, int>> written;
    std::size_t sentWhileTheFirstPageWasWritten = 0, sentAfterASettle = 0;
    // The first page's writing lasts until the walk has asked for all the pages it fetches ahead.
    BaseUniversalService::onRowsLoaded = [&](const QString& t, int n) {
        written.push_back({t, n});
        if (written.size() != 1) return;
        spinUntil([&] { return h.sent.size() >= 5; }, 20000);
        sentWhileTheFirstPageWasWritten = h.sent.size();
        spinFor(300);
        sentAfterASettle = h.sent.size();
    };
    const bool loaded = await(h.entities.initialLoadFromRemote<Room>());
    BaseUniversalService::onRowsLoaded = nullptr;

    EXPECT_TRUE(loaded);
    EXPECT_EQ(h.localCount("room"), 7000);
    EXPECT_EQ(sentWhileTheFirstPageWasWritten, 5u) << "the first page and four pages ahead";
    EXPECT_EQ(sentAfterASettle, 5u) << "no further page while four wait";
    // Seven full pages and the empty one that ends the walk, each after the last row of the one before.
    ASSERT_EQ(h.sent.size(), 8u);
    const Json remote = await(h.seed->from(u"room"_qs).select(u"id"_qs).order(u"id"_qs).rows());
    for (std::size_t i = 1; i < h.sent.size(); ++i)
        EXPECT_EQ(h.sent[i].param("id"), u"gt."_qs + QString::number(idOf(remote[i * 1000 - 1])));
    EXPECT_EQ(written.size(), 7u);
}

TEST(UniversalLoadsITest, ADamagedPageEndsALoadByIdAsAFailure) {
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray&)> damage;
        const char* logged;
        // The requests to the table: at least and at most.
        std::size_t fewestRoomRequests, mostRoomRequests;
    };
    const Case cases[] = {
        {"not JSON", [](const QByteArray& body) { return body.left(body.size() / 2); }, "invalid JSON answer", 4, 4},
        {"a row without id in the middle",
         [](const QByteArray& body) {
             // The last page, which the scan of the damaged one asks for, is shorter and left whole:
             // a failure there would be retried while the test counts.
             Json rows = Json::parse(body.toStdString());
             if (rows.size() > 500) rows[500].erase("id");
             return QByteArray::fromStdString(rows.dump());
         },
         "a row without id or updated_at ends the paging of room", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncHarness h;
        h.seedRooms(2500);
        // No attempt times out here, however slow the machine: every request counted is one the damage caused.
        h.entities.setRetryPolicy({.attempts = 3, .timeoutMs = 120000, .firstDelayMs = 10});
        int roomAnswers = 0;
        h.device->setReplyInterceptor([&](const HttpRequest& r, HttpResponse& res) {
            if (r.method != "GET" || r.path != u"/rest/v1/room"_qs) return;
            if (++roomAnswers >= 2) res.body = c.damage(res.body);
        });
        DebugLogCapture log;
        EXPECT_FALSE(await(h.entities.initialLoadFromRemote<Room>()));
        EXPECT_EQ(h.localCount("room"), 1000) << "the first page stays, nothing of the damaged one";
        EXPECT_FALSE(h.watermark("room")) << "no watermark for an unfinished full load";
        EXPECT_THAT(log.lines().join(u'\n').toStdString(), HasSubstr(c.logged));
        // Not JSON: the second page tried three times. A row without id: nothing tried again; the third
        // page, which the scan asks for while the rows are read, is dropped, requested by then or not.
        EXPECT_GE(h.sent.size(), c.fewestRoomRequests);
        EXPECT_LE(h.sent.size(), c.mostRoomRequests);
    }
}
// A row its reader refuses (here a cipher text that another device damaged) is logged and left out:
// the table's other rows load and the load counts as done. A full load keeps the row's earlier copy
// instead of pruning it.
TEST(UniversalLoadsITest, ARowThatDoesNotReadIsLoggedAndLeftOutOfItsTablesLoad) {
    SyncHarness h;
    const qint64 patient = addPatientRow(*h.seed, h.practice.officeId, "Erika", "Muster");
    Json rows = Json::array();
    for (const char* diagnosis : {"Lumbago", "Gonarthrose", "Ischialgie"})
        rows.push_back({{"patient_id", patient}, {"diagnosis", diagnosis}});
    const Json stored = h.seedRows("prescription", rows);
    const qint64 damaged = idOf(stored[1]);
    const auto diagnoses = [&h] {
        QStringList out;
        for (const auto& r : h.local.sql(u"SELECT diagnosis FROM prescription ORDER BY id"_qs))
            out << r.text(u"diagnosis"_qs);
        return out;
    };
    const QString skipped = u"⚠️ Row "_qs + QString::number(damaged) + u" of prescription not read, left out: "_qs;

    struct Step {
        const char* name;
        bool cachedBefore;  // the cache holds the rows from an earlier load
        QStringList cached;
    };
    for (const Step& s : {Step{"an empty cache", false, {u"Lumbago"_qs, u"Ischialgie"_qs}},
                          Step{"a cache with the row's earlier copy", true,
                               {u"Lumbago"_qs, u"Gonarthrose"_qs, u"Ischialgie"_qs}}}) {
        SCOPED_TRACE(s.name);
        StandIn::instance().psql(u"UPDATE public.prescription SET diagnosis = 'Gonarthrose' WHERE id = %1"_qs.arg(damaged));
        h.local.sql(u"DELETE FROM prescription"_qs);
        await(h.syncState.clearForTable(u"prescription"_qs));
        if (s.cachedBefore) {
            ASSERT_TRUE(await(h.entities.initialLoadFromRemote<Prescription>()));
            ASSERT_EQ(diagnoses().size(), 3);
            await(h.syncState.clearForTable(u"prescription"_qs));
        }
        StandIn::instance().psql(
            u"UPDATE public.prescription SET diagnosis = 'enc1:AAAA.BBBB' WHERE id = %1"_qs.arg(damaged));

        DebugLogCapture log;
        EXPECT_TRUE(await(h.entities.initialLoadFromRemote<Prescription>()));
        EXPECT_EQ(diagnoses(), s.cached);
        QStringList lines;
        for (const QString& l : log.lines())
            if (l.startsWith(skipped)) lines << l;
        EXPECT_EQ(lines.size(), 1) << log.lines().join(u'\n').toStdString();
        EXPECT_THAT(log.lines().join(u'\n').toStdString(), HasSubstr("✅ Successfully loaded 3 entities for prescription"));
        EXPECT_TRUE(h.watermark("prescription"));
    }
}


TEST(UniversalLoadsITest, CountsUseThePageFilters) {
    SyncHarness h;
    const Json rooms = h.seedRooms(10);
    // Six rooms last changed three hours ago; the watermark lies two hours back and is used unchanged.
    QStringList ids;
    for (int i = 0; i < 6; ++i) ids << QString::number(idOf(rooms[i]));
    StandIn::instance().psql(
        u"SET session_replication_role = replica; UPDATE public.room SET updated_at = now() - interval '3 hours' WHERE id IN ("_qs +
        ids.join(u',') + u")"_qs);
    const Json therapist = h.seedRows("therapist", Json::array({{{"first_name", "T"}}}))[0];
    Json hours = Json::array();
    for (int d = 0; d < 3; ++d)
        hours.push_back(
            {{"therapist_id", idOf(therapist)}, {"weekday", d}, {"start_time", "08:00"}, {"end_time", "12:00"}});
    h.seedRows("therapist_working_hours", hours);

    auto counts = await(h.entities.countAllRemoteRows());
    EXPECT_EQ(counts[u"room"_qs], 10);
    EXPECT_EQ(counts.size(), 27u);
    await(h.syncState.setLastSync(u"room"_qs, Clock::nowUtc().addMicros(-2LL * 3600 * 1000000)));
    counts = await(h.entities.countAllRemoteRows());
    EXPECT_EQ(counts[u"room"_qs], 4);
    EXPECT_TRUE(await(h.entities.initialLoadFromRemote<Room>()));
    EXPECT_EQ(h.localCount("room"), 4);  // exactly the rows counted

    // Hard-delete tables count all their rows, and only when asked to.
    const auto withHard = await(h.children.countAllRemoteRows());
    EXPECT_EQ(withHard.at(u"therapist_working_hours"_qs), 3);
    const auto withoutHard = await(h.children.countAllRemoteRows(false));
    EXPECT_EQ(withoutHard.size(), 2u);
    EXPECT_TRUE(withoutHard.count(u"therapist_absence"_qs) && withoutHard.count(u"therapist_meetings"_qs));
    EXPECT_TRUE(await(h.links.countAllRemoteRows(false)).empty());
}

TEST(UniversalLoadsITest, HardDeleteTablesReconcileByIdsAndPickUpEdits) {
    SyncHarness h;
    h.watched = u"therapist_working_hours"_qs;
    const Json therapist = h.seedRows("therapist", Json::array({{{"first_name", "T"}}}))[0];
    Json slots = Json::array();
    for (int d = 0; d < 5; ++d)
        slots.push_back(
            {{"therapist_id", idOf(therapist)}, {"weekday", d}, {"start_time", "08:00"}, {"end_time", "12:00"}});
    const Json hours = h.seedRows("therapist_working_hours", slots);
    auto load = [&] { return await(h.children.initialLoadFromRemote<TherapistWorkingHour>()); };
    auto startOf = [&](qint64 id) {
        return h.local.sql(u"SELECT start_time FROM therapist_working_hours WHERE id = ?1"_qs, db::sqlArgs(id))
            .front()
            .text(u"start_time");
    };

    // An empty cache loads in full.
    EXPECT_TRUE(load());
    EXPECT_EQ(h.localCount("therapist_working_hours"), 5);
    ASSERT_TRUE(h.watermark("therapist_working_hours"));

    // Unchanged: one request for count and highest id, one for rows edited since; no id pages.
    h.sent.clear();
    {
        DebugLogCapture log;
        EXPECT_TRUE(load());
        ASSERT_EQ(h.sent.size(), 2u);
        EXPECT_EQ(h.sent[0].param("select"), u"id"_qs);
        EXPECT_EQ(h.sent[0].param("order"), u"id.desc"_qs);
        EXPECT_EQ(h.sent[0].param("limit"), u"1"_qs);
        EXPECT_THAT(h.sent[1].param("updated_at").toStdString(), HasSubstr("gt."));
        EXPECT_THAT(log.lines().join(u'\n').toStdString(),
                    HasSubstr("✅ Reconciled therapist_working_hours: unveraendert (Anzahl + hoechste id) in "));
    }

    // An edit in place reaches the cache although count and highest id match.
    await(h.seed->from(u"therapist_working_hours"_qs)
              .update({{"start_time", "09:30"}})
              .eq(u"id"_qs, idOf(hours[2]))
              .execute());
    EXPECT_TRUE(load());
    EXPECT_EQ(startOf(idOf(hours[2])), u"09:30"_qs);

    // One row deleted and one added at the backend (same count, higher id).
    await(h.seed->from(u"therapist_working_hours"_qs).remove().eq(u"id"_qs, idOf(hours[0])).execute());
    const Json added = h.seedRows(
        "therapist_working_hours",
        Json::array(
            {{{"therapist_id", idOf(therapist)}, {"weekday", 6}, {"start_time", "10:00"}, {"end_time", "11:00"}}}));
    DebugLogCapture log;
    EXPECT_TRUE(load());
    EXPECT_EQ(h.localCount("therapist_working_hours"), 5);
    EXPECT_TRUE(
        h.local.sql(u"SELECT id FROM therapist_working_hours WHERE id = ?1"_qs, db::sqlArgs(idOf(hours[0]))).empty());
    EXPECT_EQ(startOf(idOf(added[0])), u"10:00"_qs);
    EXPECT_THAT(log.lines().join(u'\n').toStdString(),
                HasSubstr("✅ Reconciled therapist_working_hours: +1 neu, -1 entfernt (5 remote) in "));
}

TEST(UniversalLoadsITest, OneLoadPerTableAtATime) {
    SyncHarness h;
    h.seedRooms(1200);
    int inFlight = 0, most = 0;
    h.before = [&](int) -> QCoro::Task<void> {
        most = std::max(most, ++inFlight);
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        --inFlight;
    };
    DebugLogCapture log;
    auto first = h.entities.initialLoadFromRemote<Room>();
    auto second = h.entities.initialLoadFromRemote<Room>();
    EXPECT_TRUE(await(std::move(first)));
    EXPECT_TRUE(await(std::move(second)));
    EXPECT_EQ(most, 1);
    EXPECT_TRUE(log.contains(u"⏳ Load of room already running — one more load follows it."_qs));
    // The second caller got a load of its own after the first: a delta load from the new watermark.
    EXPECT_GE(h.sent.size(), 3u);
    EXPECT_TRUE(h.sent.back().query.hasQueryItem(u"updated_at"_qs));
}

// The cache closes (a sign-out, the end of the program) while a page's rows are read on a worker: the
// load ends as failed without writing through the closed cache's table objects.
TEST(UniversalLoadsITest, ALoadWhoseCacheClosesWhileItsRowsAreReadEndsWithoutIt) {
    auto h = std::make_unique<SyncHarness>();
    h->seedRooms(3);
    std::atomic<bool> reading = false;
    QSemaphore release;
    EntityConfig<Room> config = h->entities.getConfig<Room>();
    config.fromJson = [read = config.fromJson, &reading, &release](const Json& row) {
        reading = true;
        release.acquire();
        return read(row);
    };
    h->entities.registerEntity<Room>(config);
    auto load = h->entities.initialLoadFromRemote<Room>();
    ASSERT_TRUE(spinUntil([&] { return reading.load(); }));
    h.reset();
    release.release(3);
    bool loaded = true;
    try {
        loaded = await(std::move(load));
    } catch (const std::exception&) {
        loaded = false;
    }
    EXPECT_FALSE(loaded);
}

}  // namespace
}  // namespace halvex
