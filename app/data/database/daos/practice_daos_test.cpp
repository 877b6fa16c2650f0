/*
 * Exercises the DAOs for offices, user profiles, invitations, documents and rooms against the
 * database of a DatabaseFixture. The helpers at the top build sample records and collect stream
 * results; each test creates its own fixture, so no rows carry over. The tests cover the mappings
 * and round trips, decoding of odd stored values, the rules of the single DAOs, and when a write
 * is announced and re-runs a stream. Streams deliver asynchronously, so a test waits for the first
 * result before it writes and then waits for the next.
 */
#include "data/crypto/field_crypto.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/office_document_dao.h"
#include "data/database/daos/office_invitation_dao.h"
#include "data/database/daos/room_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "test_support/db_fixture.h"

#include "test_support/mapping_check.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {

// Builds a local time, 9:00 unless given, so the instant depends on the time zone the test runs
// in.
Timestamp at(int y, int m, int d, int h = 9, int min = 0) { return Timestamp::localFromParts({y, m, d}, {h, min}); }

// Sets a mix of kinds: numbers, texts, flags, JSON and times. bankConnectionStartedAt alone is
// given in UTC, while the other times are local.
Office sampleOffice(qint64 id) {
    return Office{
        .id = id,
        .slotLength = 20,
        .name = u"Praxis"_qs,
        .street = u"Hauptstraße"_qs,
        .showWeekends = true,
        .autoSendDunning = false,
        .dunningFeeCents = 500,
        .noShowFeeMode = u"fixed"_qs,
        .scanEngine = u"ai"_qs,
        .createdAt = at(2023, 5, 1),
        .bankConnectionStatus = u"pending"_qs,
        .bankConnectionStartedAt = at(2024, 3, 1).toUtc(),
        .emailDomain = u"praxis.de"_qs,
        .gkvEnabled = true,
        .usesOwnLetterStationery = true,
        .googleMapsUrl = u"https://maps/x"_qs,
        .dataResetAt = at(2024, 6, 1),
        .importRunningSince = at(2024, 6, 2),
        .onboardingCompletedAt = at(2023, 5, 2),
        .letterServiceEnabled = true,
        .letterServiceTypes = u"invoice,dunning"_qs,
        .rolePermissions = Json{{"therapist", {{"view_history", true}}}},
        .invoiceNumberNext = 1042,
    };
}

// The two times sit at the clock changes of central European time: 02:30 on the October day occurs
// twice, and 03:00 on the March day directly follows the skipped hour. In such a zone a round trip
// must still return the same value.
UserProfile sampleProfile(qint64 id, QString uuid) {
    return UserProfile{.id = id,
                       .uuid = std::move(uuid),
                       .officeId = 2,
                       .email = u"a@praxis.de"_qs,
                       .firstName = u"Anna"_qs,
                       .role = u"admin"_qs,
                       .unlockPinHash = u"h"_qs,
                       .unlockPinUpdatedAt = at(2024, 3, 31, 3),
                       .createdAt = at(2023, 10, 29, 2, 30),
                       .confirmActivePrescription = false};
}

// Without an accepted time the invitation counts as open, which decides whether the live lists
// show it.
OfficeInvitation invitation(qint64 id, Timestamp created, std::optional<Timestamp> accepted = std::nullopt) {
    return OfficeInvitation{
        .id = id, .officeId = 2, .email = u"i"_qs + QString::number(id), .createdAt = created, .acceptedAt = accepted};
}

OfficeDocument sampleDocument(qint64 id, bool deleted = false) {
    return OfficeDocument{.id = id,
                          .officeId = 2,
                          .type = u"datenschutz"_qs,
                          .title = u"Datenschutz"_qs,
                          .content = u"Text"_qs,
                          .version = u"1.2"_qs,
                          .createdAt = at(2024, 1, 1),
                          .updatedAt = at(2024, 1, 2),
                          .deleted = deleted};
}

Room room(std::optional<qint64> id, QString name, bool deleted = false) {
    return Room{.id = id, .name = std::move(name), .officeId = 2, .deleted = deleted};
}

// The mapping writes exactly the table's columns in their order, each of the declared kind and
// present where NOT NULL; a row read back gives the record again.
template <typename T>
void expectMappingMatchesSchema(DatabaseFixture& f, const TableMapping<T>& map, const std::vector<T>& samples) {
    for (const T& sample : samples) expectRowMatchesSchema(f, map.table, map.toRow(sample));
}

// Keeps the order of the records, so comparisons with it also check sorting.
template <typename T>
std::vector<std::optional<qint64>> idsOf(const std::vector<T>& records) {
    std::vector<std::optional<qint64>> out;
    for (const auto& r : records) out.push_back(r.id);
    return out;
}

// Counts the emissions of a stream while it lives.
template <typename R>
struct Emissions {
    // Declared before sub because members are built in order and destroyed in reverse: the vector
    // exists before listen() can call back and outlives the subscription.
    std::vector<R> values;
    Subscription sub;
    // The callback captures this, so an Emissions object must stay where it was built and must not
    // be copied or moved.
    explicit Emissions(const Stream<R>& s) : sub(s.listen([this](const R& v) { values.push_back(v); })) {}
    bool waitFor(std::size_t n) {
        // Counts from the subscription on, not from the call, and accepts more than n. Tests that
        // need an exact number compare values.size() as well.
        return spinUntil([&] { return values.size() >= n; });
    }
};

}  // namespace

TEST(PracticeDaoTest, ColumnMappingsMatchTheLocalSchema) {
    DatabaseFixture f;
    // The default record beside the full one shows what is written when nothing has been set,
    // which matters for NOT NULL columns.
    expectMappingMatchesSchema(f, OfficeDao::tableMapping(), {sampleOffice(1), Office{}});
    expectMappingMatchesSchema(f, UserProfileDao::tableMapping(), {sampleProfile(1, u"u"_qs), UserProfile{}});
    expectMappingMatchesSchema(f, OfficeInvitationDao::tableMapping(),
                               {invitation(1, at(2024, 1, 1), at(2024, 1, 2)), OfficeInvitation{}});
    expectMappingMatchesSchema(f, OfficeDocumentDao::tableMapping(), {sampleDocument(1), OfficeDocument{}});
    expectMappingMatchesSchema(f, RoomDao::tableMapping(), {room(1, u"A"_qs), Room{}});
}

TEST(PracticeDaoTest, RecordsRoundTripThroughTheirTables) {
    DatabaseFixture f;
    const UserProfile profile = sampleProfile(7, u"u-7"_qs);
    await(f.db->userProfileDao().insertOrUpdate(profile));
    EXPECT_EQ(await(f.db->userProfileDao().getAll()), std::vector<UserProfile>{profile});

    // The created time lies half an hour before the spring clock change of central European time.
    const auto inv = invitation(3, at(2024, 3, 31, 1, 30), at(2024, 4, 1));
    await(f.db->officeInvitationDao().insertOrUpdate(inv));
    EXPECT_EQ(await(f.db->officeInvitationDao().observeById(3).first()),
              std::optional<std::optional<OfficeInvitation>>(inv));

    const auto doc = sampleDocument(4);
    await(f.db->officeDocumentDao().insertOrUpdate(doc));
    EXPECT_EQ(await(f.db->officeDocumentDao().getAll()), std::vector<OfficeDocument>{doc});

    // Saved without an id, the room comes back with id 1, the key SQLite gives the first row of an
    // empty table.
    await(f.db->roomDao().insertOrUpdate(room(std::nullopt, u"Raum 1"_qs)));
    EXPECT_EQ(await(f.db->roomDao().getAll()), std::vector<Room>{room(1, u"Raum 1"_qs)});

    // The practice: backend row -> record -> local row -> record -> backend row keeps every written value.
    const Office office = sampleOffice(12);
    await(f.db->officeDao().replaceOffice(office));
    const auto stored = await(f.db->officeDao().getOffice());
    ASSERT_TRUE(stored);
    // Both sides go through the same decryption, so the comparison is made on readable field
    // values of the backend form.
    const auto& crypto = FieldCrypto::instance();
    EXPECT_EQ(crypto.decryptEntityJson(u"office", stored->toJson()),
              crypto.decryptEntityJson(u"office", office.toJson()));
    EXPECT_EQ(stored->createdAt, office.createdAt);
    // The instant is kept and the value comes back as local time, not UTC.
    EXPECT_TRUE(stored->dataResetAt->isSameInstant(*office.dataResetAt));
    EXPECT_FALSE(stored->dataResetAt->isUtc());
    EXPECT_EQ(stored->invoiceNumberNext, 1042);
    EXPECT_EQ(stored->bankConnectionStatus, u"pending"_qs);
}

TEST(PracticeDaoTest, LocalReadersDecodeBooleansAndRejectWrongKinds) {
    DatabaseFixture f;
    await(f.db->officeDao().insertAll({sampleOffice(1), Office{.id = 2}}));
    // Stores values the row writer would not produce: 2 for a flag, and JSON that is an array
    // where an object belongs.
    f.sql(u"UPDATE office SET showWeekends = 2, role_permissions = '[1]' WHERE id = 1"_qs);
    auto one = await(f.db->officeDao().getOfficeById(1));
    // Any non-zero number reads as true, whereas the array is dropped and the field stays unset
    // instead of failing the whole read.
    EXPECT_EQ(one->showWeekends, true);
    EXPECT_FALSE(one->rolePermissions);
    EXPECT_FALSE(await(f.db->officeDao().getOfficeById(2))->showWeekends);
    // SQLite keeps text in a column of integer affinity when it cannot be converted, so the wrong
    // kind only shows up on reading. There it throws; it is not taken for 0 or for a missing
    // value.
    f.sql(u"UPDATE office SET slotLength = 'zwanzig' WHERE id = 2"_qs);
    EXPECT_THROW(await(f.db->officeDao().getOfficeById(2)), TypeError);

    await(f.db->userProfileDao().insertOrUpdate(sampleProfile(1, u"u"_qs)));
    f.sql(u"UPDATE user_profile SET confirm_active_prescription = 2"_qs);
    EXPECT_EQ(await(f.db->userProfileDao().findByUuid(u"u"_qs))->confirmActivePrescription, true);
    // NULL is replaced for the flag that read as true a moment ago, and must not read as true any
    // more.
    f.sql(u"UPDATE user_profile SET confirm_active_prescription = NULL"_qs);
    EXPECT_FALSE(await(f.db->userProfileDao().findByUuid(u"u"_qs))->confirmActivePrescription);

    await(f.db->roomDao().insertOrUpdate(room(5, u"R"_qs)));
    f.sql(u"UPDATE room SET deleted = 7 WHERE id = 5"_qs);
    // The unfiltered list still returns the row, with 7 decoded as deleted, while getAll() leaves
    // it out.
    EXPECT_TRUE(await(f.db->roomDao().observeAllIncludingDeleted().first())->front().deleted);
    EXPECT_TRUE(await(f.db->roomDao().getAll()).empty());
}

TEST(PracticeDaoTest, OfficeKeepsOneRow) {
    DatabaseFixture f;
    OfficeDao& dao = f.db->officeDao();
    EXPECT_FALSE(await(dao.getOffice()));
    // Records the table names announced from here on; clearing an office table that is already
    // empty must add none.
    ChangeRecorder rec(*f.db);
    await(dao.clearOffice());
    EXPECT_TRUE(rec.names.isEmpty());

    // Watching an id that is not stored yet emits an empty value first, and the office once it is
    // inserted.
    Emissions<std::optional<Office>> watched(dao.watchOfficeById(4));
    ASSERT_TRUE(watched.waitFor(1));
    EXPECT_FALSE(watched.values.back());

    await(dao.insertAll({sampleOffice(3), sampleOffice(4)}));
    ASSERT_TRUE(watched.waitFor(2));
    EXPECT_EQ(watched.values.back()->id, 4);
    // Removes office 3 and keeps 4, the one passed in.
    await(dao.deleteOtherOffices(4));
    const auto all = await(dao.observeAll().first());
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ(all->front().id, 4);
    EXPECT_EQ(await(dao.getOffice())->id, 4);
    EXPECT_FALSE(await(dao.getOfficeById(3)));

    await(dao.replaceOffice(sampleOffice(4).copyWith({.scanEngine = u"ocr"_qs})));
    // Waits for the content and not for a count, because the deletion above also wrote to the
    // table and may have caused a further emission.
    ASSERT_TRUE(spinUntil([&] { return watched.values.back() && watched.values.back()->scanEngine == u"ocr"_qs; }));
    EXPECT_EQ(await(dao.getAll()).size(), 1u);

    Emissions<std::optional<Office>> first(dao.watchOffice());
    ASSERT_TRUE(first.waitFor(1));
    // Drops the names from the earlier writes, so the next check sees only what clearOffice()
    // announces.
    rec.names.clear();
    await(dao.clearOffice());
    EXPECT_EQ(rec.names, QStringList{u"office"_qs});
    ASSERT_TRUE(first.waitFor(2));
    EXPECT_FALSE(first.values.back());
    EXPECT_FALSE(await(dao.getOffice()));
}

TEST(PracticeDaoTest, UserProfilesByAccount) {
    DatabaseFixture f;
    UserProfileDao& dao = f.db->userProfileDao();
    // Subscribes before any profile exists, so the test sees the step from no profile to profile
    // 2.
    Emissions<std::optional<UserProfile>> watched(dao.observeByUuid(u"acc-2"_qs));
    ASSERT_TRUE(watched.waitFor(1));
    EXPECT_FALSE(watched.values.back());
    await(dao.insertAll({sampleProfile(1, u"acc-1"_qs), sampleProfile(2, u"acc-2"_qs)}));
    ASSERT_TRUE(watched.waitFor(2));
    EXPECT_EQ(watched.values.back()->id, 2);
    EXPECT_EQ(await(dao.findByUuid(u"acc-1"_qs))->id, 1);
    EXPECT_FALSE(await(dao.findByUuid(u"acc-9"_qs)));
    // A profile created anew for the account, while the old row is still stored: the new one counts.
    UserProfile again = sampleProfile(7, u"acc-2"_qs);
    // A different office tells the new profile from the old one, as both carry the same account
    // id.
    again.officeId = 5;
    await(dao.insertOrUpdate(again));
    ASSERT_TRUE(watched.waitFor(3));
    EXPECT_EQ(watched.values.back()->officeId, 5);
    // Rows 2 and 7 both match the account now, and the lookup must settle on 7.
    EXPECT_EQ(await(dao.findByUuid(u"acc-2"_qs))->id, 7);
    await(dao.deleteById(7));
    await(dao.deleteById(2));
    // After 7 is gone, row 2 may show up again before it is deleted too, so the wait is for the
    // empty value and not for a number of emissions.
    ASSERT_TRUE(spinUntil([&] { return !watched.values.back(); }));
}

TEST(PracticeDaoTest, InvitationListsHoldOpenOnesNewestFirst) {
    DatabaseFixture f;
    OfficeInvitationDao& dao = f.db->officeInvitationDao();
    await(dao.insertAll(
        {invitation(1, at(2024, 1, 1)), invitation(2, at(2024, 1, 3), at(2024, 1, 4)), invitation(3, at(2024, 1, 2))}));
    // Invitation 2 is accepted and drops out. Of the others, 3 was created a day after 1 and comes
    // first, although it was inserted last.
    EXPECT_EQ(idsOf(await(dao.getAll())), (std::vector<std::optional<qint64>>{3, 1}));
    EXPECT_EQ(idsOf(*await(dao.observeAll().first())), (std::vector<std::optional<qint64>>{3, 1}));
    EXPECT_EQ(await(dao.observeAllIncludingDeleted().first())->size(), 3u);
    // Looking up by id still finds the accepted invitation that the lists hide. The outer optional
    // says whether the stream gave a value, the inner one whether the row exists.
    const auto accepted = await(dao.observeById(2).first());
    ASSERT_TRUE(accepted && *accepted);
    EXPECT_EQ((*accepted)->acceptedAt, at(2024, 1, 4));
}

TEST(PracticeDaoTest, SoftDeletedRowsAreHiddenFromLiveReads) {
    DatabaseFixture f;
    RoomDao& rooms = f.db->roomDao();
    await(rooms.insertAll({room(1, u"A"_qs, true), room(2, u"B"_qs)}));
    // Unlike an accepted invitation, a deleted room is hidden from the lookup by id as well.
    EXPECT_FALSE(*await(rooms.observeById(1).first()));
    EXPECT_EQ((*await(rooms.observeById(2).first()))->name, u"B"_qs);
    EXPECT_EQ(idsOf(await(rooms.getAll())), (std::vector<std::optional<qint64>>{2}));
    EXPECT_EQ(await(rooms.observeAllIncludingDeleted().first())->size(), 2u);

    OfficeDocumentDao& docs = f.db->officeDocumentDao();
    await(docs.insertAll({sampleDocument(1, true), sampleDocument(2)}));
    EXPECT_EQ(idsOf(await(docs.getAll())), (std::vector<std::optional<qint64>>{2}));
    EXPECT_FALSE(*await(docs.observeById(1).first()));

    // Writing a row the list leaves out still re-runs it, with an equal result.
    Emissions<std::vector<Room>> live(rooms.observeAll());
    ASSERT_TRUE(live.waitFor(1));
    await(rooms.insertOrUpdate(room(1, u"A2"_qs, true)));
    ASSERT_TRUE(live.waitFor(2));
    EXPECT_EQ(live.values[1], live.values[0]);
}

TEST(PracticeDaoTest, AnnouncementRules) {
    DatabaseFixture f;
    RoomDao& rooms = f.db->roomDao();
    ChangeRecorder rec(*f.db);

    // An empty batch and deletions of ids that are not stored change nothing, so none of them may
    // announce the table.
    await(rooms.insertAll({}));
    await(rooms.deleteById(42));
    await(rooms.deleteByIds({42, 43}));
    EXPECT_TRUE(rec.names.isEmpty());

    // Id 0: the row is stored, nothing is announced.
    await(rooms.insertOrUpdate(room(0, u"Null"_qs)));
    EXPECT_TRUE(rec.names.isEmpty());
    EXPECT_EQ(await(rooms.getAll()).size(), 1u);

    // Three rows in one batch lead to one announcement, not three.
    await(rooms.insertAll({room(5, u"E"_qs), room(9, u"F"_qs), room(12, u"G"_qs)}));
    EXPECT_EQ(rec.names, QStringList{u"room"_qs});
    rec.names.clear();
    // Id 99 does not exist, but two rows are really deleted, so there is still one announcement.
    // Rooms 0 and 12 remain.
    await(rooms.deleteByIds({5, 9, 99}));
    EXPECT_EQ(rec.names, QStringList{u"room"_qs});
    EXPECT_EQ(idsOf(await(rooms.getAll())), (std::vector<std::optional<qint64>>{0, 12}));

    // Table names compare without regard to case; other tables' writes do not re-run the query.
    Emissions<std::optional<Office>> office(f.db->officeDao().watchOffice());
    ASSERT_TRUE(office.waitFor(1));
    await(rooms.insertOrUpdate(room(13, u"H"_qs)));
    // That something does not happen cannot be waited for, so the test gives a wrong emission 50
    // ms to arrive.
    spinFor(50);
    EXPECT_EQ(office.values.size(), 1u);
    f.db->core()->announce(u"Office"_qs);
    EXPECT_TRUE(office.waitFor(2));
}

TEST(PracticeDaoTest, BatchesAreAtomicAndAnnounceOnce) {
    DatabaseFixture f;
    RoomDao& rooms = f.db->roomDao();
    // Lets the database itself refuse one particular name, so a batch can fail after its first row
    // has been accepted.
    f.sql(
        u"CREATE TRIGGER refuse BEFORE INSERT ON room WHEN NEW.name = 'kaputt' BEGIN SELECT RAISE(ABORT, 'refused'); END"_qs);
    ChangeRecorder rec(*f.db);
    // Room 1 is fine and room 2 aborts. Afterwards room 1 must be gone too, and nothing may have
    // been announced.
    EXPECT_THROW(await(rooms.insertAll({room(1, u"A"_qs), room(2, u"kaputt"_qs)})), SqliteError);
    EXPECT_TRUE(await(rooms.observeAllIncludingDeleted().first())->empty());
    EXPECT_TRUE(rec.names.isEmpty());

    Emissions<std::vector<Room>> live(rooms.observeAll());
    ASSERT_TRUE(live.waitFor(1));
    std::vector<Room> many;
    for (int i = 1; i <= 1000; ++i) many.push_back(room(i, QString::number(i)));
    await(rooms.insertAll(many));
    ASSERT_TRUE(live.waitFor(2));
    // Leaves time for late emissions, so that the exact count of 2 proves the 1000 rows arrived as
    // one change.
    spinFor(50);
    EXPECT_EQ(live.values.size(), 2u);
    EXPECT_EQ(live.values.back().size(), 1000u);
    // The recorder was never cleared, so the single name also confirms that the failed batch
    // stayed silent.
    EXPECT_EQ(rec.names, QStringList{u"room"_qs});
}

TEST(PracticeDaoTest, GettersCreateEachDaoOnce) {
    DatabaseFixture f;
    // Comparing addresses shows that repeated calls return the same object.
    EXPECT_EQ(&f.db->officeDao(), &f.db->officeDao());
    EXPECT_EQ(&f.db->userProfileDao(), &f.db->userProfileDao());
    EXPECT_EQ(&f.db->officeInvitationDao(), &f.db->officeInvitationDao());
    EXPECT_EQ(&f.db->officeDocumentDao(), &f.db->officeDocumentDao());
    EXPECT_EQ(&f.db->roomDao(), &f.db->roomDao());
    EXPECT_EQ(f.db->roomDao().tableName(), u"room"_qs);
    // Emptying the database leaves the DAOs usable.
    await(f.db->roomDao().insertOrUpdate(room(1, u"A"_qs)));
    await(f.db->clearAllTables());
    EXPECT_TRUE(await(f.db->roomDao().getAll()).empty());
    // Uses the same id as before the clearing, which works only if the old row is gone or replaced
    // and the DAO still has its connection.
    await(f.db->roomDao().insertOrUpdate(room(1, u"A"_qs)));
    EXPECT_EQ(await(f.db->roomDao().getAll()).size(), 1u);
}
