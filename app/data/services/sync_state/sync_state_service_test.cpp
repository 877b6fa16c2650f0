/*
 * Tests the sync times against a real database, with raw SQL to look at rows and to create states
 * the service itself does not write. The last test uses the same table for something else: it is a
 * small target for EntityConfig's batch insert, with a recorder that tells which tables were
 * reported as changed.
 */
#include "data/services/sync_state/sync_state_service.h"

#include "core/debug_log.h"
#include "data/database/daos/sync_state_dao.h"
#include "data/entities/configs/entity_config.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::test;

TEST(SyncStateServiceTest, StoresOneUtcWatermarkPerKey) {
    DatabaseFixture f;
    SyncStateServiceImpl service(f.db->syncStateDao());
    EXPECT_FALSE(await(service.getLastSync(u"patient"_qs)).has_value());

    // The text has no zone mark and an hour that Central European clocks skip on that day. The
    // expectations below are derived from this value itself, so they hold in any time zone, and
    // its single microsecond shows whether storing loses precision.
    const auto local = *Timestamp::parseIso(u"2024-03-31T02:30:00.000001");
    await(service.setLastSync(u"patient"_qs, local));
    const auto rows = f.sql(u"SELECT * FROM sync_state"_qs);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().text(u"last_sync_at"), local.toIsoUtc());
    EXPECT_TRUE(rows.front().text(u"last_sync_at").endsWith(u'Z'));
    const auto got = await(service.getLastSync(u"patient"_qs));
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->isUtc());
    // Same instant after the round trip, though the zone went from local to UTC.
    EXPECT_EQ(got->micros(), local.micros());

    // Two rows for one key: the newer wins, the next set leaves one.
    f.sql(u"INSERT INTO sync_state (table_name, last_sync_at) VALUES ('patient', '2030-01-01T00:00:00.000Z')"_qs);
    EXPECT_EQ(await(service.getLastSync(u"patient"_qs))->toIsoString(), u"2030-01-01T00:00:00.000Z"_qs);
    // The time being set is earlier than the one stored by hand. setLastSync does not compare
    // them, so a sync time can also move back.
    await(service.setLastSync(u"patient"_qs, local));
    EXPECT_EQ(f.sql(u"SELECT * FROM sync_state WHERE table_name = 'patient'"_qs).size(), 1u);
    // The key is matched with regard to case.
    EXPECT_FALSE(await(service.getLastSync(u"Patient"_qs)).has_value());

    // A second key shows that clearForTable leaves other tables alone and that clear then removes
    // the rest.
    await(service.setLastSync(u"room"_qs, local));
    await(service.clearForTable(u"patient"_qs));
    EXPECT_FALSE(await(service.getLastSync(u"patient"_qs)).has_value());
    EXPECT_TRUE(await(service.getLastSync(u"room"_qs)).has_value());
    await(service.clear());
    EXPECT_FALSE(await(service.getLastSync(u"room"_qs)).has_value());
}

TEST(SyncStateServiceTest, UnparsableTextIsNoWatermarkAndErrorsAreLogged) {
    DatabaseFixture f;
    SyncStateServiceImpl service(f.db->syncStateDao());
    f.sql(u"INSERT INTO sync_state (table_name, last_sync_at) VALUES ('x', 'gestern')"_qs);
    DebugLogCapture log;
    EXPECT_FALSE(await(service.getLastSync(u"x"_qs)).has_value());
    // The unreadable row was read without an exception, so there is nothing to log.
    EXPECT_TRUE(log.lines().isEmpty());

    // With the table gone, each of the four calls below fails in the database, yet none may throw.
    f.sql(u"DROP TABLE sync_state"_qs);
    EXPECT_FALSE(await(service.getLastSync(u"x"_qs)).has_value());
    await(service.setLastSync(u"x"_qs, Timestamp::fromMillis(0, true)));
    await(service.clearForTable(u"x"_qs));
    await(service.clear());
    const auto lines = log.lines();
    // One line for each call, in call order. Checked with ASSERT because the lines are indexed
    // next; their ends hold the database's own error text and are not compared.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(u"❌ Failed to read sync state for x: "_qs));
    EXPECT_TRUE(lines[1].startsWith(u"❌ Failed to persist sync state for x: "_qs));
    EXPECT_TRUE(lines[2].startsWith(u"❌ Failed to clear sync state for x: "_qs));
    EXPECT_TRUE(lines[3].startsWith(u"❌ Failed to clear sync state: "_qs));
}

TEST(EntityConfigTest, InsertAllFromJsonWritesOneBatch) {
    DatabaseFixture f;
    EntityConfig<SyncState> config{
        .tableName = u"sync_state"_qs,
        .fromJson =
            [](const Json& j) {
                // at() throws on a missing key, which is what makes the incomplete row at the end
                // fail.
                return SyncState{.id = j.at("id").get<qint64>(),
                                 .tableName = QString::fromStdString(j.at("table_name").get<std::string>()),
                                 .lastSyncAt = QString::fromStdString(j.at("last_sync_at").get<std::string>())};
            },
        .dao = &f.db->syncStateDao(),
    };
    ChangeRecorder rec(*f.db);
    await(config.insertAllFromJson(std::vector<Json>{}));
    // An empty list reports no change, so observers of the table are not woken for nothing.
    EXPECT_TRUE(rec.names.isEmpty());
    std::vector<Json> rows;
    for (int i = 1; i <= 3; ++i)
        rows.push_back(SyncState{.id = i, .tableName = u"t"_qs, .lastSyncAt = QString::number(i)}.toJson());
    await(config.insertAllFromJson(rows));
    // Three rows give one notification, not three.
    EXPECT_EQ(rec.names, QStringList{u"sync_state"_qs});
    await(config.insertAllFromJson(
        std::vector<Json>{SyncState{.id = 2, .tableName = u"t"_qs, .lastSyncAt = u"new"_qs}.toJson()}));
    EXPECT_EQ(f.sql(u"SELECT last_sync_at FROM sync_state WHERE id = 2"_qs).front().text(u"last_sync_at"), u"new"_qs);
    // Id 2 already existed and was replaced, so the count stays at 3.
    EXPECT_EQ(f.sql(u"SELECT count(*) AS n FROM sync_state"_qs).front().integer(u"n"), 3);

    // A row that does not read writes nothing.
    rows = {SyncState{.id = 9, .tableName = u"t"_qs, .lastSyncAt = u"x"_qs}.toJson(), Json{{"id", 10}}};
    // The second row lacks table_name and last_sync_at. Row 9 before it is complete, so its
    // absence afterwards shows that the batch is written whole or not at all.
    EXPECT_ANY_THROW(await(config.insertAllFromJson(rows)));
    EXPECT_TRUE(f.sql(u"SELECT * FROM sync_state WHERE id = 9"_qs).empty());
}
