/*
 * Tests the local database from the rendered schema through opening, upgrading and clearing up to
 * the contracts of the generic access objects. Small records mapped onto real tables drive those
 * objects, while a recorder collects the announced table names, so a test can check both the
 * stored rows and who is told about them. Most tests start with a new DatabaseFixture; those about
 * versions and keys open a file by path several times instead. Streams deliver through the event
 * loop, hence the spinning helpers.
 */
#include "data/database/app_database.h"
#include "data/database/dao.h"
#include "data/database/daos/room_dao.h"
#include "data/database/daos/sync_state_dao.h"
#include "data/database/schema.h"
#include "test_support/db_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {

// Small records over real tables to exercise the three contracts.
struct TestRoom {
    // Left empty, it is written as NULL and SQLite assigns the next id.
    std::optional<qint64> id;
    QString name;
    qint64 officeId = 1;
    // Optional so that a test can also write NULL, which the two live filters treat differently.
    std::optional<bool> deleted = false;
};

// The filter is a parameter because the tests compare "deleted IS NOT TRUE" with "deleted = 0"; an
// empty one lets deleted rows through.
TableMapping<TestRoom> roomMapping(QString filter) {
    return {
        .table = u"room"_qs,
        .liveFilter = filter,
        .order = u"ORDER BY name"_qs,
        .toRow =
            [](const TestRoom& r) {
                SqlRow row;
                row.set(u"id"_qs, r.id ? QVariant::fromValue(*r.id) : QVariant());
                row.set(u"name"_qs, r.name);
                row.set(u"officeId"_qs, QVariant::fromValue(r.officeId));
                // Three states are kept apart: 1, 0 and NULL for an empty optional.
                row.set(u"deleted"_qs, r.deleted ? QVariant::fromValue<qint64>(*r.deleted ? 1 : 0) : QVariant());
                return row;
            },
        .fromRow =
            [](const SqlRow& r) {
                // Positional initialisation, so the order must follow the fields of TestRoom.
                return TestRoom{r.optInteger(u"id"), r.text(u"name"), r.integer(u"officeId"), r.optBoolean(u"deleted")};
            }};
}

// A child record: several absences belong to one therapist through therapistId.
struct TestAbsence {
    std::optional<qint64> id;
    qint64 therapistId;
    bool deleted = false;
};

// parentColumn tells BaseOneToManyDao which column its queries by parent compare.
TableMapping<TestAbsence> absenceMapping() {
    return {.table = u"therapist_absence"_qs,
            .liveFilter = u"deleted = 0"_qs,
            .order = u"ORDER BY id"_qs,
            .parentColumn = u"therapist_id"_qs,
            .toRow =
                [](const TestAbsence& a) {
                    SqlRow row;
                    row.set(u"id"_qs, a.id ? QVariant::fromValue(*a.id) : QVariant());
                    row.set(u"therapist_id"_qs, QVariant::fromValue(a.therapistId));
                    // The columns from here to created_at get fixed values, as TestAbsence has no
                    // fields for them.
                    row.set(u"office_id"_qs, 1);
                    row.set(u"start_date"_qs, 0);
                    row.set(u"end_date"_qs, 0);
                    row.set(u"reason"_qs, u"Urlaub"_qs);
                    row.set(u"status"_qs, u"approved"_qs);
                    row.set(u"created_at"_qs, 0);
                    row.set(u"deleted"_qs, a.deleted ? 1 : 0);
                    return row;
                },
            .fromRow =
                [](const SqlRow& r) {
                    return TestAbsence{r.optInteger(u"id"), r.integer(u"therapist_id"), r.boolean(u"deleted")};
                }};
}

// A link between a therapist and a treatment; it has no deleted flag, so removing a link deletes
// its row.
struct TestLink {
    std::optional<qint64> id;
    qint64 therapistId;
    qint64 treatmentId;
};

// firstIdColumn names the side that deleteByFirstId() matches. No live filter and no order are
// set.
TableMapping<TestLink> linkMapping() {
    return {.table = u"therapist_treatment"_qs,
            .firstIdColumn = u"therapist_id"_qs,
            .toRow =
                [](const TestLink& l) {
                    SqlRow row;
                    row.set(u"id"_qs, l.id ? QVariant::fromValue(*l.id) : QVariant());
                    row.set(u"therapist_id"_qs, QVariant::fromValue(l.therapistId));
                    row.set(u"treatment_id"_qs, QVariant::fromValue(l.treatmentId));
                    row.set(u"office_id"_qs, 1);
                    return row;
                },
            .fromRow =
                [](const SqlRow& r) {
                    return TestLink{r.optInteger(u"id"), r.integer(u"therapist_id"), r.integer(u"treatment_id")};
                }};
}

// Reduces rooms to their names in the given order, so that one comparison covers both content and
// sorting.
std::vector<QString> names(const std::vector<TestRoom>& rooms) {
    std::vector<QString> n;
    for (const auto& r : rooms) n.push_back(r.name);
    return n;
}

}  // namespace

TEST(SchemaTest, RendersTheStatementForm) {
    EXPECT_EQ(tableDef(u"room")->createStatement(),
              u"CREATE TABLE IF NOT EXISTS `room` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT NOT NULL, "
              "`officeId` INTEGER NOT NULL, `deleted` INTEGER NOT NULL)"_qs);
    // Here the key is a clause at the end of the statement, unlike the room table, whose id column
    // carries PRIMARY KEY AUTOINCREMENT itself.
    EXPECT_TRUE(tableDef(u"therapist")->createStatement().endsWith(u", PRIMARY KEY (`id`))"_qs));
    EXPECT_EQ(creationList().size(), 39u);
    int withDeleted = 0;
    // Each true adds 1, so the sum is the number of tables with a deleted column.
    for (const auto& t : creationList()) withDeleted += t.hasDeletedColumn();
    EXPECT_EQ(withDeleted, 29);
}

TEST(AppDatabaseTest, NewFileIsEncryptedAtCurrentVersionWithStoredDdl) {
    DatabaseFixture f;
    // Ordering by rowid gives the order of creation in a new file, which lets row i be compared
    // with creationList()[i]. SQLite adds sqlite_sequence by itself for AUTOINCREMENT.
    const auto master = f.sql(
        u"SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY rowid"_qs);
    ASSERT_EQ(master.size(), 39u);
    for (std::size_t i = 0; i < master.size(); ++i) {
        const auto& def = creationList()[i];
        EXPECT_EQ(master[i].text(u"name"), QString::fromLatin1(def.name));
        // SQLite stores the statement without IF NOT EXISTS, so the phrase is removed from the
        // expected text.
        EXPECT_EQ(master[i].text(u"sql"), def.createStatement().replace(u"IF NOT EXISTS "_qs, QString()));
    }
    EXPECT_EQ(f.sql(u"PRAGMA user_version"_qs).front().integer(u"user_version"), kSchemaVersion);
    EXPECT_EQ(f.sql(u"PRAGMA foreign_keys"_qs).front().integer(u"foreign_keys"), 1);
    EXPECT_EQ(f.sql(u"PRAGMA journal_mode"_qs).front().text(u"journal_mode"), u"wal"_qs);
    EXPECT_EQ(f.sql(u"PRAGMA busy_timeout"_qs).front().columns().front().second.toInt(), 5000);
    QFile file(f.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An unencrypted SQLite file begins with this text.
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));
}

// Raises the version to 130, above the current one, and adds a table. The second open must keep
// that table and set the number back to kSchemaVersion.
TEST(AppDatabaseTest, VersionsAtAndAboveCurrentOpenUnchangedAndAreStamped) {
    auto dir = tempDir();
    const QString path = dir->filePath(u"v.db"_qs);
    {
        // The inner scope closes this database before the file is opened again.
        auto db = openTestDatabase(path);
        await(db->core()->run([](SqliteConnection& c) {
            c.exec(u"CREATE TABLE extra (x INTEGER)"_qs);
            c.exec(u"PRAGMA user_version = 130"_qs);
        }));
    }
    auto db = openTestDatabase(path);
    const auto v = await(db->core()->run([](SqliteConnection& c) {
        return std::pair(c.userVersion(), c.query(u"SELECT name FROM sqlite_master WHERE name = 'extra'"_qs).size());
    }));
    EXPECT_EQ(v.first, kSchemaVersion);
    EXPECT_EQ(v.second, 1u);
}

TEST(AppDatabaseTest, WrongKeyFailsTheOpen) {
    auto dir = tempDir();
    const QString path = dir->filePath(u"k.db"_qs);
    // The returned database is dropped at once; what remains is a file encrypted with the first
    // key.
    openTestDatabase(path, testKey('a'));
    EXPECT_THROW(openTestDatabase(path, testKey('b')), SqliteError);
}

// The file is first created at the current version and then marked as 100, so the next open takes
// the upgrade path.
TEST(AppDatabaseTest, FailingUpgradeRollsBackEverything) {
    auto dir = tempDir();
    const QString path = dir->filePath(u"m.db"_qs);
    {
        auto db = openTestDatabase(path);
        await(db->core()->run([](SqliteConnection& c) { c.exec(u"PRAGMA user_version = 100"_qs); }));
    }
    // The step changes the schema before it throws, so the test can tell a rollback from a step
    // that did nothing.
    std::vector<Migration> ladder = {{100, kSchemaVersion, [](SqliteConnection& c) {
                                          c.exec(u"CREATE TABLE half_done (x INTEGER)"_qs);
                                          throw std::runtime_error("step failed");
                                      }}};
    auto build = [&] {
        return await(
            AppDatabase::databaseBuilder(path)
                .addMigrations(ladder)
                .setConfigure([](SqliteConnection& c) { c.query(DatabaseKeyService::pragmaKeyStatement(testKey())); })
                .build());
    };
    EXPECT_THROW(build(), std::runtime_error);
    // A plain connection, given the key by hand, looks at the file without starting another
    // upgrade.
    SqliteConnection c(path);
    c.exec(DatabaseKeyService::pragmaKeyStatement(testKey()));
    EXPECT_EQ(c.userVersion(), 100);
    EXPECT_TRUE(c.query(u"SELECT name FROM sqlite_master WHERE name = 'half_done'"_qs).empty());
}

// Covers when a write is announced: once for a batch, not at all for an empty list or for a delete
// that hits no row.
TEST(DaoContractTest, WritesAnnounceOncePerChangeAndIdsAreFresh) {
    DatabaseFixture f;
    BaseEntityDao<TestRoom> rooms(f.db->core(), roomMapping(u"deleted IS NOT TRUE"_qs));
    ChangeRecorder rec(*f.db);

    await(rooms.insertAll({}));
    EXPECT_TRUE(rec.names.isEmpty());

    // Three rows with the ids 1 to 3 and one announcement; reading returns them sorted by name,
    // not by insertion.
    await(rooms.insertAll({{.name = u"B"_qs}, {.name = u"A"_qs}, {.name = u"C"_qs}}));
    EXPECT_EQ(rec.names, QStringList{u"room"_qs});
    EXPECT_EQ(names(await(rooms.getAll())), (std::vector<QString>{u"A"_qs, u"B"_qs, u"C"_qs}));

    await(rooms.deleteById(3));
    await(rooms.insertOrUpdate({.name = u"D"_qs}));
    const auto all = await(rooms.getAll());
    // D sorts last by name, so back() is the new row.
    EXPECT_EQ(all.back().id, 4);  // AUTOINCREMENT never reuses 3

    rec.names.clear();
    await(rooms.deleteById(99));
    await(rooms.deleteByIds({}));
    EXPECT_TRUE(rec.names.isEmpty());
    // A, B and C had the ids 2, 1 and 3, so just D remains.
    await(rooms.deleteByIds({1, 2}));
    EXPECT_EQ(rec.names, QStringList{u"room"_qs});
    EXPECT_EQ(await(rooms.getAll()).size(), 1u);
}

// The results are dropped and the access object is destroyed at the end of the block, so the
// writes must not depend on it.
TEST(DaoContractTest, WritesStartedWithoutAwaitingOutliveTheirAccessObject) {
    DatabaseFixture f;
    ChangeRecorder rec(*f.db);
    {
        auto rooms = std::make_unique<BaseEntityDao<TestRoom>>(f.db->core(), roomMapping(u"deleted IS NOT TRUE"_qs));
        (void)rooms->insertOrUpdate({.name = u"A"_qs});
        (void)rooms->insertAll({{.name = u"B"_qs}});
        (void)rooms->deleteById(1);
    }  // gone while its writes run
    // Three announcements show that all three writes ran. A is inserted with id 1 and deleted
    // again, so B is the one row left.
    ASSERT_TRUE(spinUntil([&] { return rec.names.size() == 3; }));
    EXPECT_EQ(f.sql(u"SELECT name FROM room"_qs).size(), 1u);

    // The sync watermarks too: a replace announces its table after its access object is gone.
    rec.names.clear();
    {
        db::SyncStateDao states(f.db->core());
        (void)states.replaceForTable(u"room"_qs, {.tableName = u"room"_qs, .lastSyncAt = u"2026-12-15T10:00:00Z"_qs});
    }
    ASSERT_TRUE(spinUntil([&] { return rec.names.size() == 1; }));
    EXPECT_EQ(f.sql(u"SELECT table_name FROM sync_state"_qs).size(), 1u);
}

// Shows that writing to an existing id replaces the row instead of merging it, and how the live
// filters choose rows.
TEST(DaoContractTest, ReplaceWritesTheWholeRowAndFiltersDiffer) {
    DatabaseFixture f;
    BaseEntityDao<TestRoom> notTrue(f.db->core(), roomMapping(u"deleted IS NOT TRUE"_qs));
    BaseEntityDao<TestRoom> eqZero(f.db->core(), roomMapping(u"deleted = 0"_qs));
    await(notTrue.insertAll({{.id = 1, .name = u"A"_qs, .officeId = 7}, {.id = 2, .name = u"B"_qs, .deleted = true}}));
    // officeId is not given, so its default of 1 is written over the stored 7.
    await(notTrue.insertOrUpdate({.id = 1, .name = u"A2"_qs}));
    EXPECT_EQ(await(notTrue.getById(1))->officeId, 1);
    EXPECT_EQ(names(await(notTrue.getAll())), std::vector<QString>{u"A2"_qs});
    // first() returns an optional around the emitted value, hence the arrow.
    EXPECT_EQ(await(notTrue.observeAllIncludingDeleted().first())->size(), 2u);
    // The outer optional holds the emission, the inner one the row. Room 2 exists but is deleted,
    // so the stream emits an empty inner value.
    EXPECT_FALSE(await(notTrue.observeById(2).first())->has_value());

    // A NULL deleted flag is live for "IS NOT TRUE" only (the column is NOT NULL, so relax it for the case).
    f.sql(u"DROP TABLE room"_qs);
    f.sql(
        u"CREATE TABLE room (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, officeId INTEGER NOT NULL, deleted INTEGER)"_qs);
    await(notTrue.insertOrUpdate({.id = 5, .name = u"N"_qs, .deleted = std::nullopt}));
    EXPECT_EQ(await(notTrue.getAll()).size(), 1u);
    EXPECT_EQ(await(eqZero.getAll()).size(), 0u);
}

// Of the ids 1 to 5000 the 2500 odd ones are deleted in one call, which leaves the 2500 even ones.
TEST(DaoContractTest, DeleteByIdsBindsLongLists) {
    DatabaseFixture f;
    BaseEntityDao<TestRoom> rooms(f.db->core(), roomMapping({}));
    std::vector<TestRoom> many;
    std::vector<qint64> ids;
    for (int i = 1; i <= 5000; ++i) {
        many.push_back({.id = i, .name = QString::number(i)});
        if (i % 2) ids.push_back(i);
    }
    await(rooms.insertAll(many));
    await(rooms.deleteByIds(ids));
    EXPECT_EQ(await(rooms.getAll()).size(), 2500u);
}

TEST(DaoContractTest, BatchInsertIsAtomic) {
    DatabaseFixture f;
    BaseEntityDao<TestRoom> rooms(f.db->core(), roomMapping({}));
    ChangeRecorder rec(*f.db);
    // The second record violates NOT NULL on officeId via a NULL name.
    auto bad = roomMapping({});
    // Copied first, because the new function replaces bad.toRow and still needs the old one.
    auto writer = bad.toRow;
    bad.toRow = [writer](const TestRoom& r) {
        auto row = writer(r);
        if (r.name == u"bad") row.set(u"name"_qs, QVariant());
        return row;
    };
    BaseEntityDao<TestRoom> badRooms(f.db->core(), bad);
    // "ok" comes before "bad", so an empty table afterwards proves that the first row was rolled
    // back; the failed batch is not announced either.
    EXPECT_THROW(await(badRooms.insertAll({{.name = u"ok"_qs}, {.name = u"bad"_qs}})), SqliteError);
    EXPECT_TRUE(await(rooms.getAll()).empty());
    EXPECT_TRUE(rec.names.isEmpty());
}

// Counts the emissions of one stream: one on listening and one for each announcement of its table.
TEST(DaoContractTest, ObservingQueriesFollowOnlyTheirTable) {
    DatabaseFixture f;
    BaseEntityDao<TestRoom> rooms(f.db->core(), roomMapping({}));
    SyncStateDao& sync = f.db->syncStateDao();
    std::vector<std::size_t> sizes;
    auto sub = rooms.observeAll().listen([&](const std::vector<TestRoom>& v) { sizes.push_back(v.size()); });
    ASSERT_TRUE(spinUntil([&] { return sizes.size() == 1; }));
    EXPECT_EQ(sizes.back(), 0u);
    await(rooms.insertOrUpdate({.name = u"A"_qs}));
    ASSERT_TRUE(spinUntil([&] { return sizes.size() == 2; }));
    EXPECT_EQ(sizes.back(), 1u);
    await(sync.insertOrUpdate({.tableName = u"x"_qs, .lastSyncAt = u"y"_qs}));
    // Time for a wrong emission to arrive; without it the check below would pass too early.
    spinFor(50);
    EXPECT_EQ(sizes.size(), 2u);
    // The table name is matched without regard to case.
    f.db->core()->announce(u"Room"_qs);
    ASSERT_TRUE(spinUntil([&] { return sizes.size() == 3; }));
    sub.cancel();
    // The stream is cancelled, so this write must not add a fourth size.
    await(rooms.insertOrUpdate({.name = u"B"_qs}));
    spinFor(50);
    EXPECT_EQ(sizes.size(), 3u);
}

// Drives each stream through two failures with a recovery after each, then through a closed
// database, and counts values and errors separately.
TEST(DaoContractTest, ObservingQueriesReportAFailedReadOncePerFailure) {
    // Both kinds of observing query: by id (re-runs the query) and the whole table followed row by row.
    struct Case {
        const char* name;
        std::function<Stream<std::vector<Room>>(RoomDao&)> open;
    };
    const std::vector<Case> cases = {
        {"by id",
         [](RoomDao& d) {
             // Turns the optional row into a list of none or one, so that both cases share one
             // stream type.
             return d.observeById(1).map(
                 [](const std::optional<Room>& r) { return r ? std::vector<Room>{*r} : std::vector<Room>{}; });
         }},
        {"whole table", [](RoomDao& d) { return d.observeAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own database, because the previous one ends with a closed core.
        DatabaseFixture f;
        RoomDao& rooms = f.db->roomDao();
        await(rooms.insertOrUpdate({.id = 1, .name = u"Raum 1"_qs, .officeId = 1}));
        std::vector<std::size_t> values;
        QStringList errors;
        auto sub = c.open(rooms).listen(
            nullptr, [&](const std::vector<Room>& v) { values.push_back(v.size()); }, {},
            [&](const StreamError& e) { errors << e.message; });
        ASSERT_TRUE(spinUntil([&] { return values.size() == 1; }));
        const auto core = f.db->core();
        // Announces either the single row 1 or the whole table, as the two kinds may be read again
        // by different paths.
        const auto announce = [&](bool rows = false) {
            if (rows)
                core->announceRows(u"room"_qs, {1});
            else
                core->announce(u"room"_qs);
        };

        // An undecodable row: one error, however often the failing query runs again; the last list stays.
        f.sql(u"UPDATE room SET officeId = 'kaputt' WHERE id = 1"_qs);
        // SQLite keeps 'kaputt' as text even in an INTEGER column, so the statement itself works
        // and the decoding of the row fails.
        announce(true);
        ASSERT_TRUE(spinUntil([&] { return errors.size() == 1; }));
        EXPECT_TRUE(errors[0].contains(u"room.officeId"_qs)) << errors[0].toStdString();
        // Both kinds of announcement repeat the same failure, which must stay at one reported
        // error.
        announce();
        announce(true);
        spinFor(50);
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(values.size(), 1u);

        // Recovered, then a failing statement: a new failure, told again.
        f.sql(u"UPDATE room SET officeId = 1 WHERE id = 1"_qs);
        announce();
        ASSERT_TRUE(spinUntil([&] { return values.size() == 2; }));
        EXPECT_EQ(values.back(), 1u);
        // Renaming the table makes the query itself fail, as opposed to the decoding before.
        f.sql(u"ALTER TABLE room RENAME TO room_away"_qs);
        announce();
        ASSERT_TRUE(spinUntil([&] { return errors.size() == 2; }));
        EXPECT_TRUE(errors[1].contains(u"no such table"_qs)) << errors[1].toStdString();
        // The stream must still be alive after the error and deliver a third list once the table
        // is back.
        f.sql(u"ALTER TABLE room_away RENAME TO room"_qs);
        announce();
        ASSERT_TRUE(spinUntil([&] { return values.size() == 3; }));

        // A closed database.
        await(core->close());
        announce();
        // Reading from the closed core is reported as an error as well, and no further list
        // arrives.
        EXPECT_TRUE(spinUntil([&] { return errors.size() == 3; }));
        EXPECT_EQ(values.size(), 3u);
    }
}

TEST(DaoContractTest, ChildAndLinkOperations) {
    DatabaseFixture f;
    BaseOneToManyDao<TestAbsence> absences(f.db->core(), absenceMapping());
    BaseAssociationDao<TestLink> links(f.db->core(), linkMapping());
    await(absences.insertAll({{.therapistId = 1}, {.therapistId = 1, .deleted = true}, {.therapistId = 2}}));
    // Therapist 1 has two absences, one of them deleted, so the live filter leaves one.
    EXPECT_EQ(await(absences.getAllByParentId(1)).size(), 1u);
    EXPECT_EQ(await(absences.observeByParentId(2).first())->size(), 1u);

    await(links.insertAll({{.therapistId = 1, .treatmentId = 10},
                           {.therapistId = 1, .treatmentId = 11},
                           {.therapistId = 2, .treatmentId = 10}}));
    // Created after the inserts, so just the deletes are recorded.
    ChangeRecorder rec(*f.db);
    await(links.deleteByPair(1, 10));
    EXPECT_EQ(await(links.getAll()).size(), 2u);
    // No link belongs to therapist 3, so nothing is announced and the count stays at one.
    await(links.deleteByFirstId(3));
    EXPECT_TRUE(rec.names.size() == 1);
    // Removes the remaining link (1, 11); (2, 10) is left.
    await(links.deleteByFirstId(1));
    EXPECT_EQ(await(links.getAll()).size(), 1u);
    EXPECT_EQ(rec.names, (QStringList{u"therapist_treatment"_qs, u"therapist_treatment"_qs}));
}

TEST(AppDatabaseTest, ClearAllTablesEmptiesEverythingAndAnnounces) {
    DatabaseFixture f;
    BaseEntityDao<TestRoom> rooms(f.db->core(), roomMapping({}));
    await(rooms.insertOrUpdate({.name = u"A"_qs}));
    await(f.db->syncStateDao().insertOrUpdate({.tableName = u"room"_qs, .lastSyncAt = u"x"_qs}));
    // This table lies outside the created schema, so the test has to make it before the clearing
    // can reach it.
    f.sql(u"CREATE TABLE invoice_seen_state (id INTEGER)"_qs);
    f.sql(u"INSERT INTO invoice_seen_state VALUES (1)"_qs);
    ChangeRecorder rec(*f.db);
    await(f.db->clearAllTables());
    for (const auto& t : creationList())
        EXPECT_EQ(f.sql(u"SELECT count(*) AS n FROM "_qs + QString::fromLatin1(t.name)).front().integer(u"n"), 0)
            << t.name;
    EXPECT_EQ(f.sql(u"SELECT count(*) AS n FROM invoice_seen_state"_qs).front().integer(u"n"), 0);
    // One announcement for each name in clearOrder(), whether or not the table had rows;
    // invoice_seen_state is emptied without one.
    EXPECT_EQ(rec.names.size(), 38);
    EXPECT_TRUE(rec.names.contains(u"room"_qs));
}

// The parser must cope with leading blanks, lower-case keywords, both quoting styles and OR
// REPLACE. The name keeps its letter case but loses its quotes, and a reading statement gives an
// empty string.
TEST(SqliteConnectionTest, FindsTheWrittenTable) {
    EXPECT_EQ(writtenTable(u"DELETE FROM patient WHERE id = ?1"), u"patient"_qs);
    EXPECT_EQ(writtenTable(u"  update `Office` SET x = 1"), u"Office"_qs);
    EXPECT_EQ(writtenTable(u"INSERT OR REPLACE INTO \"room\" (a) VALUES (1)"), u"room"_qs);
    EXPECT_EQ(writtenTable(u"SELECT * FROM patient"), QString());
}
