// The realtime path of the sync engine against the backend stand-in: changes of another device reach a
// real encrypted cache in one batch a window after the first of them, own echoes are skipped, failing
// batches are retried and dropped, a row that does not read is left out, and pause drops what is pending.
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/room.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/fixed_office_service.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using namespace std::chrono_literals;

// Signs one account in twice, so that `other` writes rows and `device` receives the changes over
// its channel, while the engine's timers hang on a clock that a test moves by hand. A change
// enters through the joined channel or straight through handleRealtimeChange; both ways lead into
// the buffer that pending() counts, and a flush due on `clock` writes it to the table that rooms()
// reads. Network and database work still take real time, so a test advances the clock for the
// window and then spins for the effect. The services take `device` and `lookup`, which must stay
// declared above them.
struct RealtimeHarness {
    Practice practice = createPractice(u"Praxis Echtzeit Sync"_qs);
    TestClient other = signedIn(practice.adminEmail);  // another device
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    FixedOffice office;
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*device, lookup};
    ManualTimerSource clock;

    RealtimeHarness() {
        office.id = practice.officeId;
        registerSyncTables(entities, links, children, *local.db);
        // `{}` keeps the default timing, which the tests below measure as a window of 300 ms: no
        // row at 299, the flush at 300.
        entities.setRealtimeTiming({}, clock);
    }
    // Asked anew on each use, because a forced start or a pause takes the old channel away and a
    // kept pointer would then dangle or compare wrong.
    RealtimeChannel* roomChannel() { return entities.channelSupervisor().channel(u"room"_qs); }
    // Waits for the join because a change written earlier could be missed. The ASSERT macros need
    // a void function and leave this helper only, not the test that called it.
    void subscribe() {
        entities.startSubscription<Room>();
        ASSERT_TRUE(roomChannel());
        ASSERT_TRUE(spinUntil([&] { return roomChannel()->isJoined(); }, 10000));
    }
    // Written by `other`, so the change is no echo for `device`. The returned row carries the id
    // the backend gave.
    Json insertRoom(const std::string& name) {
        return await(other->from(u"room"_qs).insert({{"office_id", practice.officeId}, {"name", name}}).select().single().rows());
    }
    void rename(qint64 id, const std::string& name) {
        await(other->from(u"room"_qs).update({{"name", name}}).eq(u"id"_qs, id).execute());
    }
    // Counts ids and not events: an insert and two renames of one room are one pending upsert.
    int pending() {
        const auto [upserts, deletes] = entities.pendingRealtimeChanges(u"room"_qs);
        return upserts + deletes;
    }
    // Waits until the feed has delivered `n` changes of the table into the buffer.
    void arrived(int n) { ASSERT_TRUE(spinUntil([&] { return pending() == n; }, 10000)) << pending(); }
    // Reads the table itself, soft-deleted rows included. The order by id puts the room inserted
    // first at index 0.
    std::vector<db::SqlRow> rooms() { return local.sql(u"SELECT id, name, deleted FROM room ORDER BY id"_qs); }
    // `n` is the number of rows a batch wrote, the result is how many batches of that size were
    // logged. The count compares whole lines, so any change of the wording in the engine must be
    // made here too.
    int batches(const DebugLogCapture& log, int n) {
        return int(log.lines().count(u"✅ Subscription: "_qs + QString::number(n) + u" Zeile(n) fuer room gebuendelt geschrieben."_qs));
    }
};

qint64 idOf(const Json& row) { return row["id"].get<qint64>(); }

TEST(UniversalRealtimeITest, ABurstOfChangesIsWrittenInOneBatchOneWindowAfterItsFirstChange) {
    RealtimeHarness h;
    h.subscribe();
    DebugLogCapture log;
    ChangeRecorder announcements(*h.local.db);

    const Json a = h.insertRoom("A");
    // The window opens when the change reaches the buffer, not when the row is inserted. Were the
    // clock moved before that, the window could open at 200 ms and end at 500.
    h.arrived(1);
    h.clock.advance(200ms);  // later changes do not move the flush
    const Json b = h.insertRoom("B");
    const Json gone = h.insertRoom("Weg");
    // Both renames hit the id that is already pending and replace its version, so A goes on
    // counting once.
    h.rename(idOf(a), "A2");
    h.rename(idOf(a), "A3");
    await(serviceClient()->from(u"room"_qs).remove().eq(u"id"_qs, idOf(gone)).execute());
    h.arrived(2 + 1);  // a and b pending as upserts, `gone` as a delete
    EXPECT_TRUE(h.rooms().empty());

    h.clock.advance(99ms);
    // A flush writes on the database worker, so a write started too early would show up a little
    // later. The real 100 ms give it time to be seen.
    spinFor(100);
    EXPECT_TRUE(h.rooms().empty());
    h.clock.advance(1ms);
    ASSERT_TRUE(spinUntil([&] { return h.rooms().size() == 2; }));
    // Waited for separately, since the rows can be visible before the flush has cleared its
    // entries from the buffer.
    ASSERT_TRUE(spinUntil([&] { return h.pending() == 0; }));
    const auto rows = h.rooms();
    EXPECT_EQ(rows[0].integer(u"id"), idOf(a));
    EXPECT_EQ(rows[0].text(u"name"), u"A3"_qs);  // only the last version was written
    EXPECT_EQ(rows[1].integer(u"id"), idOf(b));
    // The batch line counts the two upserts; the pending delete is not part of the number.
    EXPECT_EQ(h.batches(log, 2), 1);
    // One batch insert, one announcement (the delete matched no cached row and announces nothing).
    EXPECT_EQ(announcements.names.count(u"room"_qs), 1);

    // A delete of a cached row removes it for good; a soft delete arrives as an update.
    await(h.other->from(u"room"_qs).update({{"deleted", true}}).eq(u"id"_qs, idOf(b)).execute());
    await(serviceClient()->from(u"room"_qs).remove().eq(u"id"_qs, idOf(a)).execute());
    h.arrived(2);
    // The first flush has ended its window, so these two changes open a new one and need the full
    // 300 ms again.
    h.clock.advance(300ms);
    ASSERT_TRUE(spinUntil([&] { return h.rooms().size() == 1 && h.rooms()[0].boolean(u"deleted"); }));
}

TEST(UniversalRealtimeITest, TheEchoOfAnOwnWriteIsSkippedOnceAndChangesFromElsewhereAreWritten) {
    RealtimeHarness h;
    h.subscribe();
    DebugLogCapture log;
    const auto stored = await(h.entities.add(Room{.name = u"Eigen"_qs, .officeId = h.practice.officeId}));
    ASSERT_TRUE(stored && stored->id);
    const QString skipped = u"⏭️ Realtime-Echo der eigenen Aenderung uebersprungen (room id "_qs +
                            QString::number(*stored->id) + u")."_qs;
    // pending() is 0 before the echo comes as well, so the check below means something only once
    // the skip has been logged.
    ASSERT_TRUE(spinUntil([&] { return log.contains(skipped); }, 10000));
    EXPECT_EQ(h.pending(), 0);

    h.rename(*stored->id, "Von anderswo");
    h.arrived(1);
    h.clock.advance(300ms);
    // The cache already holds the row from add, so the wait looks at the name and not at the
    // number of rows.
    ASSERT_TRUE(spinUntil([&] { return !h.rooms().empty() && h.rooms()[0].text(u"name") == u"Von anderswo"_qs; }));
    // Still one: the rename has the same id as the skipped echo and was written all the same.
    EXPECT_EQ(log.lines().count(skipped), 1);
}

// Needs no subscription, as the changes are handed straight to the method that takes them from the
// buffer's entrance.
TEST(UniversalRealtimeITest, MalformedChangesAreLoggedAndIgnored) {
    RealtimeHarness h;
    DebugLogCapture log;
    struct Case {
        RealtimeChange change;
        QString line;
    };
    // A DELETE is looked up by the id in oldRecord, an INSERT or UPDATE by the one in record. A
    // missing or null id is a notice, an id of another type an error: "7" is not converted and
    // true is not taken for 1.
    const std::vector<Case> cases = {
        {{.table = u"room"_qs, .type = u"DELETE"_qs, .oldRecord = Json{{"name", "x"}}},
         u"ℹ️ Subscription: DELETE für room ohne id im Payload — ignoriert."_qs},
        {{.table = u"room"_qs, .type = u"INSERT"_qs},
         u"ℹ️ Subscription: INSERT für room ohne lesbare Zeile (RLS-gefiltert) — ignoriert."_qs},
        {{.table = u"room"_qs, .type = u"UPDATE"_qs, .record = Json{{"id", nullptr}, {"name", "x"}}},
         u"ℹ️ Subscription: UPDATE für room ohne lesbare Zeile (RLS-gefiltert) — ignoriert."_qs},
        {{.table = u"room"_qs, .type = u"UPDATE"_qs, .record = Json{{"id", "7"}, {"name", "x"}}},
         u"❌ Failed to process subscription payload for room: id is not an integer: \"7\""_qs},
        {{.table = u"room"_qs, .type = u"DELETE"_qs, .oldRecord = Json{{"id", true}}},
         u"❌ Failed to process subscription payload for room: id is not an integer: true"_qs},
    };
    for (const auto& c : cases) {
        h.entities.handleRealtimeChange(u"room"_qs, c.change);
        EXPECT_TRUE(log.contains(c.line)) << c.line.toStdString() << "\n" << log.lines().join(u'\n').toStdString();
    }
    EXPECT_EQ(h.pending(), 0);
}

// A row its reader refuses (no name) is logged and left out; the other changes of its batch are written.
TEST(UniversalRealtimeITest, ARowItsReaderRefusesIsLeftOutOfItsBatch) {
    RealtimeHarness h;
    DebugLogCapture log;
    // Takes the row by value and adds id and office, so that a missing name is the one difference
    // between 901 and 902.
    auto change = [&h](qint64 id, Json row) {
        row["id"] = id;
        row["office_id"] = h.practice.officeId;
        return RealtimeChange{.table = u"room"_qs, .type = u"INSERT"_qs, .record = row};
    };
    h.entities.handleRealtimeChange(u"room"_qs, change(901, Json::object()));
    h.entities.handleRealtimeChange(u"room"_qs, change(902, {{"name", "Gut"}}));
    h.clock.advance(300ms);
    // An empty buffer shows that the refused row is not kept for another try.
    ASSERT_TRUE(spinUntil([&] { return h.rooms().size() == 1 && h.pending() == 0; }));
    EXPECT_EQ(h.rooms()[0].integer(u"id"), 902);
    // The reader's own message follows the colon, so the line is matched by its beginning.
    EXPECT_EQ(log.lines().filter(u"⚠️ Row 901 of room not read, left out: "_qs).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.lines().filter(u"❌ Failed to flush"_qs).isEmpty());
}

TEST(UniversalRealtimeITest, AFailingBatchIsTriedThreeTimesThenDroppedAndTheNextStartsAfresh) {
    RealtimeHarness h;
    DebugLogCapture log;
    auto change = [](qint64 id, Json row) {
        row["id"] = id;
        return RealtimeChange{.table = u"room"_qs, .type = u"INSERT"_qs, .record = row};
    };
    // The cache's table is away while the batch is written, so each write fails.
    h.local.sql(u"ALTER TABLE room RENAME TO room_away"_qs);
    h.entities.handleRealtimeChange(u"room"_qs, change(901, {{"office_id", h.practice.officeId}, {"name", "Weg"}}));
    // One upsert and one delete are pending, which gives the "1 Loeschungen, 1 Zeilen" of the line
    // checked below.
    h.entities.handleRealtimeChange(u"room"_qs, RealtimeChange{.table = u"room"_qs, .type = u"DELETE"_qs, .oldRecord = {{"id", 902}}});
    for (int attempt = 1; attempt <= 3; ++attempt) {
        h.clock.advance(300ms);
        // Each round waits for its failure before the clock moves on, so one advance stands for
        // one attempt: one failure line after the first, three after the last.
        ASSERT_TRUE(spinUntil([&] {
            return log.lines().filter(u"❌ Failed to flush realtime buffer for room"_qs).size() == attempt;
        })) << attempt;
    }
    EXPECT_TRUE(log.contains(u"⚠️ Realtime-Puffer fuer room nach 3 Versuchen verworfen (1 Loeschungen, 1 Zeilen)."_qs));
    // Only the buffer is checked here, because rooms() reads `room`, which is still renamed.
    EXPECT_EQ(h.pending(), 0);

    // The next change is written at its first flush.
    h.local.sql(u"ALTER TABLE room_away RENAME TO room"_qs);
    h.entities.handleRealtimeChange(u"room"_qs, change(903, {{"office_id", h.practice.officeId}, {"name", "Gut"}}));
    h.clock.advance(300ms);
    ASSERT_TRUE(spinUntil([&] { return h.rooms().size() == 1; }));
    EXPECT_EQ(h.rooms()[0].integer(u"id"), 903);
    // No fourth failure: the write of 903 went through, and nothing of the dropped batch came back
    // with it.
    EXPECT_EQ(log.lines().filter(u"❌ Failed to flush"_qs).size(), 3);
}

TEST(UniversalRealtimeITest, AChangeArrivingDuringAFlushIsWrittenByTheNextOne) {
    RealtimeHarness h;
    auto change = [&](const char* name) {
        return RealtimeChange{.table = u"room"_qs,
                              .type = u"UPDATE"_qs,
                              .record = {{"id", 77}, {"name", name}, {"office_id", h.practice.officeId}}};
    };
    h.entities.handleRealtimeChange(u"room"_qs, change("erste"));
    h.clock.advance(300ms);  // the flush is writing now (on the database worker)
    // There is no spin between the advance and this call, so the flush cannot finish on this
    // thread first and "zweite" meets a buffer whose "erste" is still being written.
    h.entities.handleRealtimeChange(u"room"_qs, change("zweite"));
    ASSERT_TRUE(spinUntil([&] { return h.rooms().size() == 1; }));
    spinFor(100);
    EXPECT_EQ(h.rooms()[0].text(u"name"), u"erste"_qs);
    // A flush may clear just the version it wrote. Clearing by id alone would drop "zweite" along
    // with "erste".
    EXPECT_EQ(h.pending(), 1);  // the newer version stayed
    h.clock.advance(300ms);
    ASSERT_TRUE(spinUntil([&] { return h.rooms()[0].text(u"name") == u"zweite"_qs; }));
    EXPECT_EQ(h.pending(), 0);
}

TEST(UniversalRealtimeITest, PauseDropsPendingChangesAndChannelsAndStartingAgainRebuildsThem) {
    RealtimeHarness h;
    h.subscribe();
    RealtimeChannel* first = h.roomChannel();
    // Not forced: a joined channel stays; forced: it is built anew.
    h.entities.startSubscription<Room>();
    EXPECT_EQ(h.roomChannel(), first);
    {
        DebugLogCapture log;
        h.entities.startSubscription<Room>(true);
        EXPECT_TRUE(log.contains(u"📡 Kanal room wird neu aufgebaut."_qs));
        // Taking the old channel down on purpose must not count as a lost connection that
        // schedules a retry.
        EXPECT_FALSE(h.entities.channelSupervisor().hasPendingRetry(u"room"_qs));
    }
    ASSERT_TRUE(spinUntil([&] { return h.roomChannel() && h.roomChannel()->isJoined(); }, 10000));

    h.insertRoom("Nie geschrieben");
    h.arrived(1);
    await(h.entities.pauseSubscriptions());
    EXPECT_EQ(h.pending(), 0);
    EXPECT_EQ(h.entities.channelSupervisor().channelCount(), 0u);
    // The client's own list is checked too: a channel dropped by the supervisor alone would go on
    // receiving.
    EXPECT_TRUE(h.device->realtime().channels().empty());
    // More than three windows, so a flush timer that outlived the pause would fire here; the spin
    // gives its write time to show.
    h.clock.advance(1s);
    spinFor(200);
    EXPECT_TRUE(h.rooms().empty());

    h.subscribe();
    const Json later = h.insertRoom("Danach");
    h.arrived(1);
    h.clock.advance(300ms);
    ASSERT_TRUE(spinUntil([&] { return h.rooms().size() == 1; }));
    EXPECT_EQ(h.rooms()[0].integer(u"id"), idOf(later));
    // The missed change comes with the next load.
    EXPECT_TRUE(await(h.entities.initialLoadFromRemote<Room>()));
    // "Danach" came through the channel and "Nie geschrieben" through the load, so the pause
    // delayed that row and did not lose it.
    EXPECT_EQ(h.rooms().size(), 2u);

    await(h.entities.disposeAll());
    EXPECT_EQ(h.entities.channelSupervisor().channelCount(), 0u);
}

}  // namespace
}  // namespace halvex
