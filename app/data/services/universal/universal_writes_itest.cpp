// The write path of the sync engine against the backend stand-in: the backend first, its row mirrored
// into a real encrypted cache, optimistic placeholders, the failure table, the foreign-key repair, the
// echo of an own write, and the child and link operations through replace_child_rows.
#include "core/clock.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/room_dao.h"
#include "data/database/daos/sync_state_dao.h"
#include "data/database/daos/therapist_treatment_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/room.h"
#include "data/entities/db/therapist_absence.h"
#include "data/entities/db/therapist_treatment.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/fixed_office_service.h"
#include "test_support/db_fixture.h"

#include <qcoro/qcorotimer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace halvex {
namespace {

using namespace halvex::test;
using ::testing::HasSubstr;

// Makes the writes of one signed-in device observable from both ends: `other` prepares and reads
// rows at the backend, while SQL and DAOs read the cache of `device`. An interceptor sees the REST
// requests of `device` before they go out, counts them and runs `before` if it is set, which lets
// a test read the cache in the middle of a write or throw in place of a network failure. Requests
// of `other` pass neither the counter nor the step. No realtime subscription of `entities` runs
// here, so a row made by insert() reaches the cache only through a write or load of `device`.
struct WriteHarness {
    Practice practice = createPractice(u"Praxis Schreiben"_qs);
    TestClient other = signedIn(practice.adminEmail);  // another device
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    FixedOffice office;
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*device, lookup};
    int requests = 0;
    std::function<QCoro::Task<void>()> before;

    WriteHarness() {
        office.id = practice.officeId;
        registerSyncTables(entities, links, children, *local.db);
        device->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            // Other paths pass uncounted and are not held up by `before`.
            if (!r.path.startsWith(u"/rest/v1/"_qs)) co_return;
            // Counted ahead of the step, so a request that the step stops by throwing is counted
            // as well.
            ++requests;
            if (before) {
                // Runs a copy held by this coroutine. The captures of a coroutine lambda live in
                // the function object, so a test that sets `before` anew while the step is
                // suspended would otherwise destroy them under it.
                auto step = before;
                co_await step();
            }
        });
    }
    // Sets the office of the practice, whatever the row brings, and goes through `other`: the
    // cache and the request counter of `device` stay as they were. Returns the stored row with its
    // backend id.
    Json insert(const char* table, Json row) {
        row["office_id"] = practice.officeId;
        return await(other->from(QString::fromLatin1(table)).insert(row).select().single().rows());
    }
    std::vector<db::SqlRow> rows(const QString& sql) { return local.sql(sql); }
    // Leaves the id empty, as for a room that is not stored yet; update refuses such a room.
    Room room(const char* name) { return Room{.name = QString::fromUtf8(name), .officeId = practice.officeId}; }
};

qint64 idOf(const Json& row) { return row["id"].get<qint64>(); }

TEST(UniversalWritesITest, AddShowsAPlaceholderAndMirrorsTheBackendsRow) {
    WriteHarness h;
    std::vector<qint64> seenDuringRequest;
    // Runs when the request is about to leave, which is after the placeholder was written and
    // before any answer can replace it.
    h.before = [&]() -> QCoro::Task<void> {
        for (const auto& r : co_await h.local.db->roomDao().getAll()) seenDuringRequest.push_back(*r.id);
    };
    Room input = h.room("Raum 1");
    input.id = 424242;  // never sent: the backend gives the id
    const auto stored = await(h.entities.add(input, true));
    ASSERT_TRUE(stored && stored->id);
    EXPECT_NE(*stored->id, 424242);
    // The step appends what it sees at each REST request, so one entry means the placeholder was
    // there and was alone.
    ASSERT_EQ(seenDuringRequest.size(), 1u);
    EXPECT_LT(seenDuringRequest[0], 0);  // the placeholder, shown before the answer
    const auto local = h.rows(u"SELECT id, name FROM room"_qs);
    // One row and not two: the stored row took the place of the placeholder instead of joining it.
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].integer(u"id"), *stored->id);

    // A failed insert: none, the placeholder gone, nothing else written.
    h.before = [&]() -> QCoro::Task<void> { throw BackendException::network(u"offline"_qs); };
    DebugLogCapture log;
    // The step throws before the request leaves. add turns the error into an empty result and a
    // log line, whereas addAll below lets it through to the caller.
    EXPECT_FALSE(await(h.entities.add(h.room("Raum 2"), true)).has_value());
    EXPECT_EQ(h.rows(u"SELECT id FROM room"_qs).size(), 1u);
    EXPECT_TRUE(log.contains(u"❌ Failed to add entity to room: offline"_qs));
}

TEST(UniversalWritesITest, AddAllWritesPlaceholdersThenTheStoredRows) {
    WriteHarness h;
    // An empty list ends before the network: no request is counted.
    EXPECT_TRUE(await(h.entities.addAll<Room>({})).empty());
    EXPECT_EQ(h.requests, 0);

    const Timestamp t = Timestamp::fromMillis(1767225600123, true);
    std::vector<qint64> placeholders;
    h.before = [&]() -> QCoro::Task<void> {
        for (const auto& r : co_await h.local.db->roomDao().getAll()) placeholders.push_back(*r.id);
    };
    std::vector<Room> stored;
    {
        // Placeholder ids come from the clock, so the time is held still during the call to make
        // them predictable.
        ScopedFixedClock clock(t);
        stored = await(h.entities.addAll<Room>({h.room("A"), h.room("B"), h.room("C")}, true));
    }
    std::sort(placeholders.begin(), placeholders.end());
    const qint64 ms = t.millisFloor();
    // Counts down from the negated time: A, B and C take three neighbouring ids, 1767225600123,
    // 1767225600124 and 1767225600125 with a minus sign. The sort puts the lowest first, so the
    // last of them leads the list.
    EXPECT_EQ(placeholders, (std::vector<qint64>{-ms - 2, -ms - 1, -ms}));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].name, u"A"_qs);
    EXPECT_TRUE(h.rows(u"SELECT id FROM room WHERE id < 0"_qs).empty());
    EXPECT_EQ(h.rows(u"SELECT id FROM room"_qs).size(), 3u);

    h.before = [&]() -> QCoro::Task<void> { throw BackendException::network(u"offline"_qs); };
    // The exception reaches the caller, but the placeholder of D is taken back first: the count
    // below stays at 3.
    EXPECT_THROW(await(h.entities.addAll<Room>({h.room("D")}, true)), BackendException);
    EXPECT_EQ(h.rows(u"SELECT id FROM room"_qs).size(), 3u);
}

TEST(UniversalWritesITest, UpdatesAndDeletesFollowTheFailureTable) {
    WriteHarness h;
    const Json a = h.insert("room", {{"name", "A"}});
    const Json b = h.insert("room", {{"name", "B"}});
    auto& e = h.entities;
    // The version a change was made from: another name.
    const auto was = [](Room r) {
        // Makes the two versions differ in the name. "A2 vorher" was never stored, as the backend
        // holds "A", so the old version is not required to match the backend's row.
        r.name += u" vorher"_qs;
        return r;
    };

    Room changed{.id = idOf(a), .name = u"A2"_qs, .officeId = h.practice.officeId};
    EXPECT_TRUE(await(e.update(changed, was(changed))));
    // The cache had no row for A until now, because insert() wrote it at the backend only. The
    // update mirrors the whole row and not just the changed name.
    EXPECT_EQ(h.rows(u"SELECT name FROM room WHERE id = "_qs + QString::number(idOf(a))).front().text(u"name"),
              u"A2"_qs);
    {
        DebugLogCapture log;
        const Room missing{.id = 999999999, .name = u"x"_qs, .officeId = h.practice.officeId};
        // A row the backend does not find is an expected outcome for update: false and a warning,
        // no exception.
        EXPECT_FALSE(await(e.update(missing, was(missing))));
        EXPECT_TRUE(log.contains(u"⚠️ update: no row affected for id 999999999 in room."_qs));
    }
    const int before = h.requests;
    // A missing id is an error of the caller, so even update throws, and does so before a request
    // is made. The try block is there to compare the message, which EXPECT_THROW cannot do;
    // ADD_FAILURE is reached if nothing was thrown.
    try {
        await(e.update(h.room("ohne id"), h.room("ohne id")));
        ADD_FAILURE();
    } catch (const std::invalid_argument& x) {
        EXPECT_STREQ(x.what(), "Entity must have an ID to be updated.");
    }
    EXPECT_EQ(h.requests, before);

    try {
        const Room missing{.id = 999999999, .name = u"x"_qs, .officeId = h.practice.officeId};
        await(e.updateOrThrow(missing, was(missing)));
        ADD_FAILURE();
    } catch (const std::logic_error& x) {
        EXPECT_STREQ(
            x.what(),
            "update betraf keine Zeile: room#999999999 existiert remote nicht (mehr) oder ist nicht sichtbar.");
    }
    // The backend's error reaches the caller of updateOrThrow; update turns it into false.
    Room nameless{.id = idOf(b), .name = u"B"_qs, .officeId = h.practice.officeId};
    h.before = [&]() -> QCoro::Task<void> { throw BackendException::network(u"offline"_qs); };
    EXPECT_THROW(await(e.updateOrThrow(nameless, was(nameless))), BackendException);
    EXPECT_FALSE(await(e.update(nameless, was(nameless))));
    // An empty function switches the step off again; left in place, it would fail the requests
    // that follow.
    h.before = nullptr;

    {
        DebugLogCapture log;
        const std::vector<Room> rooms{Room{.id = idOf(a), .name = u"A3"_qs, .officeId = h.practice.officeId},
                                      Room{.id = idOf(b), .name = u"B3"_qs, .officeId = h.practice.officeId},
                                      Room{.id = 999999999, .name = u"x"_qs, .officeId = h.practice.officeId}};
        // The old versions are given in the order of the rooms. One failed row makes the whole
        // result false, but the call is not all or nothing: A3 and B3 are written and stay
        // written.
        EXPECT_FALSE(await(e.updateAll<Room>(rooms, {was(rooms[0]), was(rooms[1]), was(rooms[2])})));
        EXPECT_TRUE(log.contains(u"❌ updateAll: 1 of 3 rows failed in room."_qs));
        EXPECT_EQ(h.rows(u"SELECT id FROM room WHERE name IN ('A3', 'B3')"_qs).size(), 2u);
    }

    // The cache holds A and B at this point, so a list of one shows that the live query leaves out
    // soft-deleted rows and notices the change by itself.
    auto live = e.observe<Room>();
    EXPECT_TRUE(await(e.delete_<Room>(idOf(b))));
    // The row stays in the cache with its flag set, it is not removed.
    EXPECT_EQ(h.rows(u"SELECT deleted FROM room WHERE id = "_qs + QString::number(idOf(b))).front().integer(u"deleted"),
              1);
    ASSERT_TRUE(spinUntil([&] { return live.lastValue() && live.lastValue()->size() == 1; }));
    // Written to the cache alone, so the backend has no row to delete. The flag must then stay 0,
    // or the room would vanish here on the strength of a delete that never took place.
    await(h.local.db->roomDao().insertOrUpdate(Room{.id = 888888888, .name = u"nur lokal"_qs, .officeId = 1}));
    EXPECT_FALSE(await(e.delete_<Room>(888888888)));
    EXPECT_EQ(h.rows(u"SELECT deleted FROM room WHERE id = 888888888"_qs).front().integer(u"deleted"), 0);
}

TEST(UniversalWritesITest, FieldUpdatesAreEncipheredAndChunked) {
    WriteHarness h;
    // insert() sends its row as it is, so the names have to be enciphered here, as the engine does
    // for its own writes.
    const Json patient = h.insert("patient", FieldCrypto::instance().encryptEntityJson(
                                                 u"patient"_qs, {{"first_name", "Anna"}, {"last_name", "Alt"}}));
    // Having no fields to write counts as success.
    EXPECT_TRUE(await(h.entities.updateFields<Patient>(idOf(patient), Json::object())));
    const int before = h.requests;
    EXPECT_TRUE(await(h.entities.updateFields<Patient>(idOf(patient), {{"last_name", "Neu"}})));
    EXPECT_EQ(h.requests, before + 1);
    const Json remote =
        await(h.other->from(u"patient"_qs).select(u"last_name"_qs).eq(u"id"_qs, idOf(patient)).single().rows());
    // The backend must hold the enciphered form, whereas the DAO below gives back the plain "Neu".
    // A plain text here would mean that updateFields skipped the cipher.
    EXPECT_THAT(remote["last_name"].get<std::string>(), ::testing::StartsWith("enc1:"));
    const auto cached = await(h.local.db->patientsDao().getById(idOf(patient)));
    // The patient was not in the cache before, so the update has fetched and stored the full row.
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->lastName, u"Neu"_qs);
    EXPECT_FALSE(await(h.entities.updateFields<Patient>(999999999, {{"last_name", "X"}})));

    Json rooms = Json::array();
    for (int i = 0; i < 450; ++i) rooms.push_back({{"name", "R"}, {"office_id", h.practice.officeId}});
    std::vector<qint64> ids;
    for (const auto& r : await(h.other->from(u"room"_qs).insert(rooms).select().rows())) ids.push_back(idOf(r));
    ids.push_back(-5);  // a placeholder never reaches the backend
    h.requests = 0;
    // The result counts the rows that were changed: 451 ids go in, -5 is left out, 450 come back.
    EXPECT_EQ(await(h.entities.updateFieldsForIds<Room>(ids, {{"name", "umbenannt"}})), 450);
    // The ids are sent in portions. Three requests for 450 ids mean a full portion of 150 to 224
    // ids: with 225 two would do, with 149 it would take four.
    EXPECT_EQ(h.requests, 3);
    // None of these rooms were in the cache before, so the rows of all three answers were
    // mirrored.
    EXPECT_EQ(h.rows(u"SELECT id FROM room WHERE name = 'umbenannt'"_qs).size(), 450u);
    EXPECT_EQ(await(h.entities.updateFieldsForIds<Room>({}, {{"name", "x"}})), 0);
}

TEST(UniversalWritesITest, AForeignKeyViolationReloadsTheTableItNames) {
    WriteHarness h;
    // This therapist exists at the backend, which leaves the patient as the key that fails.
    const Json therapist = h.insert("therapist", {{"first_name", "T"}});
    h.insert("patient", {{"first_name", "P"}, {"last_name", "Q"}});
    // A patient the backend no longer has, and a watermark that would make the next load a delta.
    await(h.local.db->patientsDao().insertOrUpdate(Patient::fromJson(
        {{"id", 777777777}, {"office_id", h.practice.officeId}, {"first_name", "Weg"}, {"last_name", "X"}})));
    // A delta brings changed rows and would leave patient 777777777 in the cache, so the repair
    // has to load in full in spite of this watermark.
    await(h.syncState.setLastSync(u"patient"_qs, Clock::nowUtc()));
    Appointment appointment{.patientId = 777777777,
                            .therapistId = idOf(therapist),
                            .officeId = h.practice.officeId,
                            .start = Timestamp::utcFromParts(QDate(2026, 5, 4), QTime(9, 0)),
                            .end = Timestamp::utcFromParts(QDate(2026, 5, 4), QTime(9, 30))};
    DebugLogCapture log;
    // The repair mends the cache and not the write: the appointment is not sent again and add
    // still returns nothing.
    EXPECT_FALSE(await(h.entities.add(appointment)).has_value());
    EXPECT_TRUE(log.contains(u"🩹 FK-Verletzung auf \"patient\" — lokalen Cache voll neu laden."_qs))
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(h.rows(u"SELECT id FROM patient WHERE id = 777777777"_qs).empty());
    // The one left is the patient made by insert(), which this cache had never seen. The reload
    // therefore both removes and brings rows.
    EXPECT_EQ(h.rows(u"SELECT id FROM patient"_qs).size(), 1u);

    // A table owned by another service is not repaired here.
    TherapistAbsence absence{.therapistId = 777777777, .officeId = h.practice.officeId, .reason = u"Urlaub"_qs};
    // The child service knows the absence table but not `therapist`, so it can name the violated
    // table and do no more than log it.
    EXPECT_FALSE(await(h.children.add(absence)).has_value());
    EXPECT_TRUE(
        log.contains(u"⚠️ FK-Verletzung auf \"therapist\" — Tabelle hier nicht registriert, kein Repair."_qs));
}

TEST(UniversalWritesITest, ARealForeignKeyViolationNamesTheMissingRowsTableWithAndWithoutDetails) {
    WriteHarness h;
    const qint64 patient = idOf(h.insert("patient", {{"first_name", "P"}, {"last_name", "Q"}}));
    constexpr qint64 missing = 777777777;
    struct Case {
        const char* table;
        Json row;
        const char* referenced;
    };
    // Each row breaks exactly one key; where a second one is needed, it points to the real
    // patient. The column does not always give the table away: insurer_id leads to health_insurer
    // and matched_invoice_id to invoice, so cutting off "_id" would not be enough.
    const std::vector<Case> cases = {
        {"appointment",
         {{"patient_id", patient},
          {"therapist_id", missing},
          {"start", "2026-05-04T09:00:00+00:00"},
          {"end", "2026-05-04T09:30:00+00:00"}},
         "therapist"},
        {"patient_images", {{"patient_id", missing}}, "patient"},
        {"heilpraktiker_service_block_item", {{"block_id", missing}}, "heilpraktiker_service_block"},
        {"waitlist_entries", {{"patient_id", patient}, {"preferred_therapist_id", missing}}, "therapist"},
        {"patient", {{"first_name", "P"}, {"last_name", "Q"}, {"insurer_id", missing}}, "health_insurer"},
        {"bank_transaction", {{"matched_invoice_id", missing}}, "invoice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        std::optional<BackendException> error;
        try {
            h.insert(c.table, c.row);
        } catch (const BackendException& e) {
            // Kept outside the handler, since the error is examined twice below, the second time
            // in a changed copy.
            error = e;
        }
        ASSERT_TRUE(error);
        // 23503 is PostgreSQL's code for a foreign key violation. Another code would mean that the
        // row failed for a different reason and the case proves nothing.
        ASSERT_EQ(error->code, u"23503"_qs) << error->message.toStdString();
        // The constraint's name in the message is what remains to go by once the details are gone.
        EXPECT_THAT(error->message.toStdString(), HasSubstr("_fkey"));
        const QString referenced = QString::fromLatin1(c.referenced);
        // The lookup takes an exception_ptr, the form in which a caught error is passed on.
        EXPECT_EQ(h.entities.foreignKeyViolationTable(std::make_exception_ptr(*error)), referenced)
            << error->details.value_or(QString()).toStdString();
        BackendException bare = *error;
        // Without details the table must be found from the message alone, with the same result.
        bare.details.reset();
        EXPECT_EQ(h.entities.foreignKeyViolationTable(std::make_exception_ptr(bare)), referenced)
            << error->message.toStdString();
    }
}

TEST(UniversalWritesITest, TheRealtimeEchoOfAnOwnWriteIsRecognisedOnce) {
    WriteHarness h;
    // A client of its own, beside the engine: if `entities` were subscribed, it would ask the
    // filter first and use up the mark this test looks for.
    RealtimeClient rt(*h.device);
    RealtimeChannel* channel = rt.tableChannel(u"room"_qs);
    std::vector<RealtimeChange> changes;
    auto sub = channel->changes().listen(nullptr, [&](const RealtimeChange& c) { changes.push_back(c); });
    channel->subscribe();
    // The channel must be joined before the write, or its change might not be delivered and the
    // wait below would run out.
    ASSERT_TRUE(spinUntil([&] { return channel->isJoined(); }, 10000));
    const auto stored = await(h.entities.add(h.room("Echo")));
    ASSERT_TRUE(stored);
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 1; }, 10000));
    // Asking changes the filter: the first call finds the mark of the own write and uses it up, so
    // the same record is no echo in the second call. A caller may therefore ask once per change.
    EXPECT_TRUE(h.entities.echoFilter().isEcho(u"room"_qs, changes[0].record));
    EXPECT_FALSE(h.entities.echoFilter().isEcho(u"room"_qs, changes[0].record));
    // A change made elsewhere is no echo.
    await(h.other->from(u"room"_qs).update({{"name", "anders"}}).eq(u"id"_qs, *stored->id).execute());
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 2; }, 10000));
    EXPECT_FALSE(h.entities.echoFilter().isEcho(u"room"_qs, changes[1].record));
}

TEST(UniversalWritesITest, ChildRowsAreReplacedThroughTheProcedure) {
    WriteHarness h;
    const Json therapist = h.insert("therapist", {{"first_name", "T"}});
    const qint64 tid = idOf(therapist);
    // Gives no id, so an id found later comes from the backend.
    auto slot = [&](int day) {
        return TherapistWorkingHour::fromJson({{"therapist_id", tid},
                                               {"office_id", h.practice.officeId},
                                               {"weekday", day},
                                               {"start_time", "08:00"},
                                               {"end_time", "12:00"},
                                               {"created_at", "2026-03-01T08:00:00"}});
    };
    // The last argument is the list being replaced: empty at first, the two cached rows in the
    // second call.
    EXPECT_EQ(await(h.children.replaceAllForParent<TherapistWorkingHour>({slot(1), slot(2)}, tid, {})), UpdateResult::Updated);
    const Json remote = await(h.other->from(u"therapist_working_hours"_qs).select().eq(u"therapist_id"_qs, tid).rows());
    ASSERT_EQ(remote.size(), 2u);
    auto local = await(h.children.getAllForParent<TherapistWorkingHour>(tid));
    ASSERT_EQ(local.size(), 2u);
    // The two sides need not list the rows in the same order, so either remote id will do.
    EXPECT_TRUE(*local[0].id == idOf(remote[0]) || *local[0].id == idOf(remote[1]));

    // An empty list is a valid replacement: it clears the parent's rows on both sides and is
    // reported as Updated, not as a failure.
    EXPECT_EQ(await(h.children.replaceAllForParent<TherapistWorkingHour>({}, tid, local)), UpdateResult::Updated);
    EXPECT_TRUE(
        await(h.other->from(u"therapist_working_hours"_qs).select().eq(u"therapist_id"_qs, tid).rows()).empty());
    EXPECT_TRUE(await(h.children.getAllForParent<TherapistWorkingHour>(tid)).empty());

    // A parent the backend does not know: failed, the cache unchanged.
    await(h.local.db->therapistWorkingHoursDao().insertOrUpdate(slot(3)));
    // The backend is asked first, so its refusal leaves the cache alone: slot(3) is still there
    // and slot(4) was not written.
    EXPECT_EQ(await(h.children.replaceAllForParent<TherapistWorkingHour>({slot(4)}, 999999999, {})), UpdateResult::Failed);
    EXPECT_EQ(h.rows(u"SELECT id FROM therapist_working_hours"_qs).size(), 1u);
}

TEST(UniversalWritesITest, LinksAreSyncedAddedAndRemoved) {
    WriteHarness h;
    const qint64 therapist = idOf(h.insert("therapist", {{"first_name", "T"}}));
    std::vector<qint64> treatments;
    for (int i = 0; i < 3; ++i) treatments.push_back(idOf(h.insert("treatment", {{"name", "KG"}, {"duration", 20}})));
    using L = TherapistTreatment;
    auto& links = h.links;
    // Counts the links of the whole table, which is enough as long as the test uses a single
    // therapist.
    auto localPairs = [&] {
        return h.rows(u"SELECT treatment_id FROM therapist_treatment ORDER BY treatment_id"_qs).size();
    };

    // The lists are the wanted treatments and those linked before; with none before, both links
    // are new.
    await(links.syncAssociations<L, Therapist, Treatment>(therapist, {treatments[0], treatments[1]}, {}));
    EXPECT_EQ(localPairs(), 2u);
    EXPECT_EQ(await(h.other->from(u"therapist_treatment"_qs).select().eq(u"therapist_id"_qs, therapist).rows()).size(),
              2u);

    // A link that exists already: quiet, with the backend's row in the cache.
    h.local.sql(u"DELETE FROM therapist_treatment"_qs);
    DebugLogCapture log;
    // The backend still has both links while the cache was just emptied. The refusal as a
    // duplicate is taken as success, and only the pair asked for returns to the cache, hence 1 and
    // not 2.
    await(links.addAssociation<L, Therapist, Treatment>(therapist, treatments[0]));
    EXPECT_TRUE(log.contains(u"Association already exists in therapist_treatment, syncing locally..."_qs));
    EXPECT_EQ(localPairs(), 1u);

    // The cache now holds the first and third treatment; the second is linked at the backend only.
    await(links.addAssociations<L, Therapist, Treatment>({{therapist, treatments[2]}}));
    EXPECT_EQ(localPairs(), 2u);
    await(links.removeAssociation<L, Therapist, Treatment>(therapist, treatments[2]));
    EXPECT_EQ(localPairs(), 1u);
    // A pair the backend does not have: completes and removes a local copy.
    await(h.local.db->therapistTreatmentDao().insertOrUpdate(
        L{.id = 999999, .therapistId = therapist, .treatmentId = 424242, .officeId = h.practice.officeId}));
    // Nothing to delete at the backend is no error here. The cached copy must go even so, or a
    // link that exists nowhere else would stay visible.
    await(links.removeAssociation<L, Therapist, Treatment>(therapist, 424242));
    EXPECT_EQ(localPairs(), 1u);

    // A duplicate is the one refusal kept quiet in this test. An unknown therapist or treatment
    // reaches the caller as an exception, unlike in `entities.add`, which returns an empty result.
    EXPECT_THROW(await(links.syncAssociations<L, Therapist, Treatment>(999999999, {treatments[0]}, {})), BackendException);
    EXPECT_THROW(await(links.addAssociation<L, Therapist, Treatment>(therapist, 999999999)), BackendException);
}

}  // namespace
}  // namespace halvex
