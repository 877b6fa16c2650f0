// Batches of a writer in sink form bind their values straight into the prepared insert; what they store
// equals what the row form stores, also for rows that set their columns differently.
#include "data/database/daos/room_dao.h"
#include "data/entities/db/room.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

namespace halvex::db {
namespace {

using namespace halvex::test;

// Writes the room table; id 2 writes its columns in another order, id 3 sets the name twice.
TableMapping<Room> oddRooms() {
    TableMapping<Room> m = RoomDao::tableMapping();
    m.toRow = [](const Room& r, LocalRowWriter& w) {
        if (*r.id == 2) {
            w.set(u"name", r.name).set(u"id", r.id).set(u"deleted", r.deleted).set(u"officeId", r.officeId);
            return;
        }
        w.set(u"id", r.id);
        if (*r.id == 3) w.set(u"name", u"erst"_qs);
        w.set(u"name", r.name).set(u"officeId", r.officeId).set(u"deleted", r.deleted);
    };
    return m;
}

TEST(BoundInsertTest, SinkBatchesStoreWhatRowsStore) {
    DatabaseFixture f;
    BaseEntityDao<Room> rooms(f.db->core(), oddRooms());
    ChangeRecorder rec(*f.db);
    const std::vector<Room> batch = {
        {.id = 1, .name = u"Behandlung 1"_qs, .officeId = 7},
        {.id = 2, .name = u"andere Folge"_qs, .officeId = 7},
        {.id = 3, .name = u"zweimal"_qs, .officeId = 7, .deleted = true},
        {.id = 4, .name = u"Größe Ä € 𝄞"_qs, .officeId = 7},
        {.id = 5, .name = QString(), .officeId = 7},
    };
    await(rooms.insertAll(batch));
    EXPECT_EQ(rec.names, QStringList{u"room"_qs});
    const auto rows = f.sql(u"SELECT id, name, officeId, deleted FROM room ORDER BY id"_qs);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].text(u"name"), u"Behandlung 1"_qs);
    EXPECT_EQ(rows[1].text(u"name"), u"andere Folge"_qs);
    EXPECT_EQ(rows[1].integer(u"officeId"), 7);
    EXPECT_EQ(rows[2].text(u"name"), u"zweimal"_qs);
    EXPECT_EQ(rows[2].integer(u"deleted"), 1);
    EXPECT_EQ(rows[3].text(u"name"), batch[3].name);
    EXPECT_EQ(rows[4].text(u"name"), QString());
    EXPECT_FALSE(rows[4].isNull(u"name"));

    // The row form of the same writer gives the same rows.
    DatabaseFixture g;
    for (const Room& r : batch) await(BaseEntityDao<Room>(g.db->core(), oddRooms()).insertOrUpdate(r));
    const auto same = g.sql(u"SELECT id, name, officeId, deleted FROM room ORDER BY id"_qs);
    ASSERT_EQ(same.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(same[i].columns(), rows[i].columns()) << i;
}

TEST(BoundInsertTest, AFailingRowRollsTheBatchBack) {
    DatabaseFixture f;
    TableMapping<Room> m = RoomDao::tableMapping();
    m.toRow = [](const Room& r, LocalRowWriter& w) {
        w.set(u"id", r.id).set(u"name", r.name == u"bad" ? std::optional<QString>() : std::optional<QString>(r.name));
        w.set(u"officeId", r.officeId).set(u"deleted", r.deleted);
    };
    BaseEntityDao<Room> rooms(f.db->core(), m);
    ChangeRecorder rec(*f.db);
    std::vector<Room> batch;
    for (int i = 1; i <= 50; ++i) batch.push_back({.id = i, .name = i == 40 ? u"bad"_qs : u"ok"_qs, .officeId = 1});
    EXPECT_THROW(await(rooms.insertAll(batch)), SqliteError);
    EXPECT_TRUE(f.sql(u"SELECT id FROM room"_qs).empty());
    EXPECT_TRUE(rec.names.isEmpty());
    // The connection goes on working afterwards.
    batch[39].name = u"gut"_qs;
    await(rooms.insertAll(batch));
    EXPECT_EQ(f.sql(u"SELECT count(*) AS n FROM room"_qs).front().integer(u"n"), 50);
}

}  // namespace
}  // namespace halvex::db
