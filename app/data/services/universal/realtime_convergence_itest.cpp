// End to end against the stand-in: one device makes a thousand changes while the other's realtime
// socket is dropped twice at random moments; after the reconnections and their catch-up loads the
// second device's cache equals the backend, row for row and column for column.
#include "data/crypto/field_crypto.h"
#include "data/database/daos/therapist_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/therapist.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/fixed_office_service.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace halvex {
namespace {

using namespace halvex::test;

// A therapist row as plain values of every column of the record.
Json plainColumns(const Therapist& t) { return DecryptedRow(u"therapist", t.toJson()).json(); }

// The parameter is the seed of the random generator; the failure messages name it so that a run
// can be repeated with the same draws.
class RealtimeConvergenceITest : public ::testing::TestWithParam<unsigned> {};

TEST_P(RealtimeConvergenceITest, TheSecondCacheEqualsTheBackendAfterTwoDroppedSockets) {
    const unsigned seed = GetParam();
    std::mt19937 random(seed);
    Practice practice = createPractice(u"Praxis Konvergenz"_qs);
    // Both clients sign in with the same account. Only the reader gets a local database and sync
    // services; the writer changes the backend table directly.
    TestClient writer = signedIn(practice.adminEmail);
    TestClient reader = signedIn(practice.adminEmail);
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    FixedOffice office;
    office.id = practice.officeId;
    // The services receive lookups that return references to these locals, so syncState and office
    // are declared before them and outlive them.
    std::function<SyncStateService&()> lookup = [&]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*reader, lookup};
    UniversalAssociationService links{*reader, lookup, [&]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*reader, lookup};
    registerSyncTables(entities, links, children, *local.db);
    // The timings of the application, shortened: batches of 100 ms, back-off from 100 ms, catch-up after 200 ms.
    entities.setRealtimeTiming({.batchWindowMs = 100, .reconnect = {.baseMs = 100, .maxDelayMs = 1000, .stableMs = 60000}});
    // A catch-up reloads the whole therapist table, which brings in changes made while the socket
    // was down.
    RealtimeCatchUp catchUp([&]() -> QCoro::Task<void> { co_await entities.initialLoadFromRemote<Therapist>(); },
                            TimerSource::system(), {.minDelayMs = 200, .minIntervalMs = 500});
    int reconnections = 0;
    // The hook is static and captures locals of this test by reference. Clearing it in a
    // destructor also covers an early return from a failed ASSERT, and being declared after
    // reconnections and catchUp it runs before they are destroyed.
    struct HookReset {
        ~HookReset() { RealtimeChannelSupervisor::onReconnected = nullptr; }
    } resetHook;
    RealtimeChannelSupervisor::onReconnected = [&](const QString&) {
        ++reconnections;
        catchUp.request();
    };

    ASSERT_TRUE(await(entities.initialLoadFromRemote<Therapist>()));
    entities.startSubscription<Therapist>();
    // The writer starts only once the channel has joined. The first subscription does not count as
    // a reconnection, so a drop before it would spoil the count of two expected at the end.
    ASSERT_TRUE(spinUntil([&] {
        auto* ch = entities.channelSupervisor().channel(u"therapist"_qs);
        return ch && ch->isJoined();
    }, 10000));

    const FieldCrypto& crypto = FieldCrypto::instance();
    auto names = [&](int n) { return "Name " + std::to_string(n) + "-" + std::to_string(random() % 1000); };
    std::vector<qint64> ids;
    std::uniform_int_distribution<int> dropAt(100, 900);
    std::vector<int> drops{dropAt(random), dropAt(random)};
    // The loop looks only at the next drop, so the points must ascend. They lie between 100 and
    // 900, which leaves room for both before the loop ends at 1000.
    std::sort(drops.begin(), drops.end());
    int changes = 0;
    std::size_t nextDrop = 0;
    while (changes < 1000) {
        if (nextDrop < drops.size() && changes >= drops[nextDrop]) {
            HttpRequest r;
            r.method = "POST";
            r.path = u"/realtime/v1/api/test"_qs;
            r.headers = {{"Content-Type", "application/json"}};
            r.body = R"({"action":"drop_sockets"})";
            ASSERT_EQ(await(serviceClient()->send(r)).status, 200);
            ++nextDrop;
        }
        // Until 20 ids are known only inserts are made, which also keeps the modulo by ids.size()
        // below from dividing by zero. After that, three draws in ten insert, six update and one
        // deletes.
        const int kind = ids.size() < 20 ? 0 : int(random() % 10);
        if (kind < 3) {  // a batch insert
            Json rows = Json::array();
            const int n = 1 + int(random() % 8);
            for (int i = 0; i < n; ++i)
                rows.push_back(crypto.encryptEntityJson(u"therapist", {{"office_id", practice.officeId},
                                                                       {"first_name", names(changes + i)},
                                                                       {"last_name", "Neu"},
                                                                       {"color", int(random() % 10)}}));
            const Json stored = await(writer->from(u"therapist"_qs).insert(rows).select().rows());
            for (const auto& row : stored) ids.push_back(row["id"].get<qint64>());
            // Rows are counted, not requests, so the total can pass the limit: at 999 a batch of 8
            // ends at 1007.
            changes += n;
        } else if (kind < 9) {  // an update of one to four rows
            Json pick = Json::array();
            const int n = 1 + int(random() % 4);
            for (int i = 0; i < n; ++i) pick.push_back(ids[random() % ids.size()]);
            // The same id can be drawn more than once. Sorting brings equal ids together for
            // unique(), so 7, 3, 7 becomes 3, 7 and counts as two changes.
            std::sort(pick.begin(), pick.end());
            pick.erase(std::unique(pick.begin(), pick.end()), pick.end());
            Json fields = crypto.encryptFieldUpdate(
                u"therapist", {{"last_name", names(changes)}, {"vacation_days", int(random() % 30)}, {"color", int(random() % 10)}});
            await(writer->from(u"therapist"_qs).update(fields).in(u"id"_qs, pick).execute());
            changes += int(pick.size());
        } else {  // a soft delete
            // The id stays in the list after the delete, so later updates and deletes can hit a
            // row already marked deleted.
            const qint64 id = ids[random() % ids.size()];
            await(writer->from(u"therapist"_qs).update({{"deleted", true}}).eq(u"id"_qs, id).execute());
            ++changes;
        }
    }

    // No filter on the deleted flag: soft-deleted rows are part of the comparison, which is why
    // the cache is read including them.
    const Json remote = await(writer->from(u"therapist"_qs).select().order(u"id"_qs).rows());
    std::map<qint64, Json> expected;
    // Both sides go through Therapist and plainColumns(), so they are compared in the same form.
    for (const auto& row : remote) expected[row["id"].get<qint64>()] = plainColumns(Therapist::fromJson(row));
    std::map<qint64, Json> cached;
    auto readCache = [&] {
        cached.clear();
        for (const auto& t : await(local.db->therapistDao().observeAllIncludingDeleted().first()).value_or(std::vector<Therapist>{}))
            cached[*t.id] = plainColumns(t);
    };
    // Polls for about 15 seconds at most and stops at the first match. If time runs out, the
    // checks below report what differs.
    for (int i = 0; i < 150; ++i) {
        spinFor(100);
        readCache();
        if (cached == expected) break;
    }
    EXPECT_EQ(reconnections, 2) << "seed " << seed;
    // One run is enough, because requests that arrive while a catch-up is waiting share it.
    EXPECT_GE(catchUp.runs(), 1) << "seed " << seed;
    // The loop below walks only the expected ids, so surplus rows in the cache show up through
    // this size check alone.
    ASSERT_EQ(cached.size(), expected.size()) << "seed " << seed;
    for (const auto& [id, row] : expected) {
        ASSERT_TRUE(cached.count(id)) << "missing id " << id << ", seed " << seed;
        EXPECT_EQ(cached[id], row) << "id " << id << ", seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RealtimeConvergenceITest, ::testing::Values(1u, 7u, 42u));

}  // namespace
}  // namespace halvex
