// The registry of the three sync services, the 37 registrations, the shared local streams and the lower
// bound of delta loads, on a real encrypted database (no backend requests).
#include "core/clock.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/room_dao.h"
#include "data/database/daos/sync_state_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/room.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/entities/db/treatment.h"
#include "data/entities/db/treatment_links.h"
#include "data/services/backend/backend_client.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Hands back the message of a std::logic_error, so a test can compare the exact text. Any other
// exception type passes through and fails the test by itself, and a call that throws nothing
// yields the fallback text, which matches none of the expected messages.
std::string thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "no logic_error";
}

// One database, one client and one sync state under three separate services. Members are built in
// the order they are declared, and the order matters: the client takes storage, syncState takes
// the DAO of the database the base class opened, and the services take client and lookup. The
// lookup captures this, so a fixture must stay where it was built.
struct SyncFixture : DatabaseFixture {
    InMemorySecureStorage storage;
    BackendClient client{BackendConfig{u"http://127.0.0.1:9"_qs, u"key"_qs}, storage};
    SyncStateServiceImpl syncState{db->syncStateDao()};
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{client, lookup};
    UniversalAssociationService links{client, lookup};
    UniversalOneToManyService children{client, lookup};
};

TEST(UniversalRegistryTest, UnregisteredTypesFailWithTheStateError) {
    SyncFixture f;
    EXPECT_EQ(thrown([&] { f.entities.getConfig<Appointment>(); }),
              "Entity type Appointment is not registered. Call registerEntity<Appointment>() first.");
    EXPECT_EQ(thrown([&] { f.entities.observe<Appointment>(); }),
              "Entity type Appointment is not registered. Call registerEntity<Appointment>() first.");
    // The result is not awaited, so the registration check has to throw in the call itself; an
    // error kept for a later await would leave thrown() with its fallback text.
    EXPECT_EQ(thrown([&] { f.entities.initialLoadFromRemote<Appointment>(); }),
              "Entity type Appointment is not registered. Call registerEntity<Appointment>() first.");

    // The capture has to exist before the registration, because the message is written while
    // registerEntity runs.
    DebugLogCapture log;
    f.entities.registerEntity<Room>(entityConfig<Room>(u"room"_qs, &Room::fromJson, f.db->roomDao()));
    EXPECT_TRUE(log.contains(u"Registered entity config for Room."_qs));
    EXPECT_EQ(f.entities.getConfig<Room>().tableName, u"room"_qs);
    // A second registration replaces the first.
    f.entities.registerEntity<Room>(entityConfig<Room>(u"room"_qs, &Room::fromJson, f.db->roomDao(), true));
    // Room was first registered without the fourth argument, so a true flag here can only come
    // from the second registration.
    EXPECT_TRUE(f.entities.getConfig<Room>().hardDeletes);
    // Registering a name twice keeps one entry in the ordered list of tables; a second "room"
    // would make work that walks this list handle the table twice.
    EXPECT_EQ(f.entities.tableNames(), QStringList{u"room"_qs});
    // Each service has its own registry.
    EXPECT_FALSE(f.children.isRegistered(u"Room"_qs));
}

// Being registered is not enough for the typed getters: the stored configuration must also be of
// the kind asked for, down to its type arguments.
TEST(UniversalRegistryTest, ConfigurationKindsAreChecked) {
    SyncFixture f;
    registerSyncTables(f.entities, f.links, f.children, *f.db);
    EXPECT_EQ(f.children.getOneToManyConfig<TherapistWorkingHour>().parentColumn, u"therapist_id"_qs);

    // A plain entity configuration in the one-to-many registry passes the check by name and then
    // fails the check by kind, which is why the message differs from the one for an unregistered
    // type.
    f.children.registerEntity<Room>(entityConfig<Room>(u"room"_qs, &Room::fromJson, f.db->roomDao()));
    EXPECT_EQ(thrown([&] { f.children.getOneToManyConfig<Room>(); }),
              "Configuration for Room is not a OneToManyConfig<Room>");
    // AppointmentTreatment is registered with Appointment as its parent. Asking with Prescription
    // must fail, since the caller would otherwise read the configuration through the wrong types.
    EXPECT_EQ(
        thrown([&] { f.links.getAssociationConfig<AppointmentTreatment, Prescription, Treatment>(); }),
        "Config for AppointmentTreatment is not an AssociationConfig<AppointmentTreatment, Prescription, Treatment>");
}

// The lists hold 27, 3 and 7 names, 37 together. QStringList compares element by element, so these
// checks fix the order of registration as well as the content: moving a registration fails the
// test even when no table is lost.
TEST(UniversalRegistryTest, TheThirtySevenTablesWithTheirServices) {
    SyncFixture f;
    registerSyncTables(f.entities, f.links, f.children, *f.db);
    EXPECT_EQ(f.entities.tableNames(), (QStringList{u"treatment"_qs,
                                                    u"health_insurer"_qs,
                                                    u"gkv_tariff"_qs,
                                                    u"gkv_billing_run"_qs,
                                                    u"therapist"_qs,
                                                    u"room"_qs,
                                                    u"accident_insurer"_qs,
                                                    u"anamnesis_form"_qs,
                                                    u"waitlist_entries"_qs,
                                                    u"letter_dispatch"_qs,
                                                    u"patient_referral"_qs,
                                                    u"heilpraktiker_service_block"_qs,
                                                    u"office"_qs,
                                                    u"user_profile"_qs,
                                                    u"patient"_qs,
                                                    u"pain_areas"_qs,
                                                    u"prescription"_qs,
                                                    u"appointment"_qs,
                                                    u"patient_images"_qs,
                                                    u"sent_email"_qs,
                                                    u"invoice"_qs,
                                                    u"office_invitation"_qs,
                                                    u"email_templates"_qs,
                                                    u"bank_transaction"_qs,
                                                    u"calendar_day_note"_qs,
                                                    u"office_document"_qs,
                                                    u"patient_signature"_qs}));
    EXPECT_EQ(f.links.tableNames(),
              (QStringList{u"therapist_treatment"_qs, u"prescription_treatment"_qs, u"appointment_treatment"_qs}));
    EXPECT_EQ(f.children.tableNames(),
              (QStringList{u"therapist_working_hours"_qs, u"therapist_shifts"_qs, u"therapist_absence"_qs,
                           u"therapist_meetings"_qs, u"invoice_item"_qs, u"heilpraktiker_service_block_item"_qs,
                           u"appointment_heilpraktiker_item"_qs}));
    // Every DAO stores the table its configuration names.
    EXPECT_EQ(f.entities.getConfig<Appointment>().dao->tableName(), u"appointment"_qs);
    // Complaint is the case where the type's name gives no hint of its table, so configuration and
    // DAO have to agree on pain_areas explicitly.
    EXPECT_EQ(f.entities.getConfig<Complaint>().dao->tableName(), u"pain_areas"_qs);
    // The casts give the three pointers one common type, without which the braced list could not
    // be looped over.
    for (const auto* s : {static_cast<BaseUniversalService*>(&f.entities), static_cast<BaseUniversalService*>(&f.links),
                          static_cast<BaseUniversalService*>(&f.children)})
        for (const auto& t : s->tableNames()) EXPECT_TRUE(s->hasLoader(t)) << t.toStdString();

    // A generic lambda, because each configuration is a type of its own. The last check compares
    // plain addresses: childDao and dao must be the same object, or parent-related and general
    // access would go through different DAOs.
    auto expectChild = [&](const auto& config, const char* table, const QString& parent, bool hard) {
        EXPECT_EQ(config.tableName, QString::fromLatin1(table));
        EXPECT_EQ(config.parentColumn, parent) << table;
        EXPECT_EQ(config.hardDeletes, hard) << table;
        EXPECT_EQ(static_cast<const void*>(config.childDao), static_cast<const void*>(config.dao)) << table;
    };
    const auto& c = f.children;
    expectChild(c.getOneToManyConfig<TherapistWorkingHour>(), "therapist_working_hours", u"therapist_id"_qs, true);
    expectChild(c.getOneToManyConfig<TherapistShift>(), "therapist_shifts", u"therapist_id"_qs, true);
    // Absences and meetings keep their rows with a deleted mark, while the other child tables
    // remove them for good. The flag also decides how a table loads, because a hard-delete table
    // gets no lower bound.
    expectChild(c.getOneToManyConfig<TherapistAbsence>(), "therapist_absence", u"therapist_id"_qs, false);
    expectChild(c.getOneToManyConfig<TherapistMeeting>(), "therapist_meetings", u"therapist_id"_qs, false);
    expectChild(c.getOneToManyConfig<InvoiceItem>(), "invoice_item", u"invoice_id"_qs, true);
    expectChild(c.getOneToManyConfig<HeilpraktikerServiceBlockItem>(), "heilpraktiker_service_block_item",
                u"block_id"_qs, true);
    expectChild(c.getOneToManyConfig<AppointmentHeilpraktikerItem>(), "appointment_heilpraktiker_item",
                u"appointment_id"_qs, true);
    // The three link tables share the child side, treatment_id, and differ in the parent column.
    // The type arguments must name the parent and child each one was registered with.
    const auto& therapistLinks = f.links.getAssociationConfig<TherapistTreatment, Therapist, Treatment>();
    const auto& prescriptionLinks = f.links.getAssociationConfig<PrescriptionTreatment, Prescription, Treatment>();
    const auto& appointmentLinks = f.links.getAssociationConfig<AppointmentTreatment, Appointment, Treatment>();
    EXPECT_EQ(therapistLinks.parentColumn, u"therapist_id"_qs);
    EXPECT_EQ(prescriptionLinks.parentColumn, u"prescription_id"_qs);
    EXPECT_EQ(appointmentLinks.parentColumn, u"appointment_id"_qs);
    EXPECT_TRUE(therapistLinks.hardDeletes && prescriptionLinks.hardDeletes && appointmentLinks.hardDeletes);
    EXPECT_EQ(therapistLinks.childColumn, u"treatment_id"_qs);
    EXPECT_EQ(prescriptionLinks.childColumn, u"treatment_id"_qs);
    EXPECT_EQ(appointmentLinks.childColumn, u"treatment_id"_qs);
    // No plain table deletes for good.
    EXPECT_FALSE(f.entities.getConfig<Patient>().hardDeletes);
    EXPECT_FALSE(f.entities.getConfig<Office>().hardDeletes);
}

// Builds a row for the stream tests. The office is the same for all of them, so rows differ by id,
// name and deleted mark alone.
Room room(qint64 id, const char* name, bool deleted = false) {
    return Room{.id = id, .name = QString::fromLatin1(name), .officeId = 1, .deleted = deleted};
}

TEST(UniversalStreamsTest, OneSharedReplayingStreamPerType) {
    SyncFixture f;
    registerSyncTables(f.entities, f.links, f.children, *f.db);
    await(f.db->roomDao().insertAll({room(1, "A"), room(2, "B")}));

    auto live = f.entities.observe<Room>();
    // Comparing state() tests identity, not equal content: both calls must return handles on one
    // shared stream.
    EXPECT_EQ(live.state(), f.entities.observe<Room>().state());
    // The keep-alive listener holds the query: the current list is there before any screen listens.
    ASSERT_TRUE(spinUntil([&] { return live.lastValue().has_value(); }));
    // Every emission is appended, so the size counts emissions and back() is the latest list.
    std::vector<std::vector<Room>> seen;
    auto late = live.listen([&](const std::vector<Room>& v) { seen.push_back(v); });
    ASSERT_EQ(seen.size(), 1u);  // at once, without a new query
    EXPECT_EQ(seen[0].size(), 2u);

    // A soft delete leaves the live stream and stays in the one with deleted rows.
    auto all = f.entities.observeAllIncludingDeleted<Room>();
    // The two streams of a type must not share a state, as they answer different queries over the
    // same table.
    EXPECT_NE(all.state(), live.state());
    // The same id with the mark set replaces row 2. The live list shrinks from two rows to one,
    // while the other stream still holds two.
    await(f.db->roomDao().insertOrUpdate(room(2, "B", true)));
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back().size(), 1u);
    // lastValue() is empty until the first result has arrived, so it is tested before it is read.
    ASSERT_TRUE(spinUntil([&] { return all.lastValue() && all.lastValue()->size() == 2; }));

    // disposeStreams drops the keep-alive: without listeners the query stops; observe builds a new one.
    late.cancel();
    f.entities.disposeStreams();
    EXPECT_FALSE(live.hasListeners());
    // This write would reach the old listener if its query were still running.
    await(f.db->roomDao().insertOrUpdate(room(3, "C")));
    // An emission that must not come cannot be waited for by condition. The loop runs for a fixed
    // time instead, so that a late one would show up in the count below.
    spinFor(50);
    EXPECT_EQ(seen.size(), 2u);
    auto fresh = f.entities.observe<Room>();
    // Disposing must also make the service forget the stream; otherwise observe would hand out the
    // stopped one and the list would never move again.
    EXPECT_NE(fresh.state(), live.state());
    ASSERT_TRUE(spinUntil([&] { return fresh.lastValue() && fresh.lastValue()->size() == 2; }));  // 1 and 3 live
}

TEST(UniversalStreamsTest, ListenersOfOneIdShareOneQuery) {
    SyncFixture f;
    registerSyncTables(f.entities, f.links, f.children, *f.db);
    await(f.db->roomDao().insertOrUpdate(room(7, "R")));
    auto a = f.entities.observeById<Room>(7);
    // The outer optional tells whether the listener was called, the inner one whether the row
    // exists. With a single level, "nothing heard yet" and "no such row" would look the same.
    std::optional<std::optional<Room>> first, second;
    auto subA = a.listen([&](const std::optional<Room>& r) { first = r; });
    ASSERT_TRUE(spinUntil([&] { return first.has_value(); }));
    auto b = f.entities.observeById<Room>(7);
    EXPECT_EQ(a.state(), b.state());
    auto subB = b.listen([&](const std::optional<Room>& r) { second = r; });
    // There is no waiting between listen and this check: a second listener must get the known row
    // within the listen call.
    ASSERT_TRUE(second && *second && (*second)->name == u"R");
    await(f.db->roomDao().insertOrUpdate(room(7, "R", true)));
    // The outer optional has been filled since the check above, so reading through it is valid
    // here; only the inner one turns empty.
    ASSERT_TRUE(spinUntil([&] { return *second == std::nullopt; }));  // deleted: none
    // The id is part of what identifies a stream, even for a row that does not exist.
    EXPECT_NE(f.entities.observeById<Room>(8).state(), a.state());
}

// A last sync at most 60 minutes old is moved back by five more minutes, an older one is used as
// it is, and without one there is no bound. So 10 becomes 15 and 60 becomes 65, but 61 stays 61.
TEST(UniversalLoadsTest, TheLowerBoundOverlapsLoadsWithinAnHour) {
    SyncFixture f;
    registerSyncTables(f.entities, f.links, f.children, *f.db);
    const Timestamp now = Timestamp::utcFromParts(QDate(2026, 3, 29), QTime(12, 0), 123456);
    // The clock stands still for the whole test. With a running clock the age at the time of the
    // query would drift past the stored one, and the case of exactly 60 minutes could fall on
    // either side.
    ScopedFixedClock clock(now);
    // Timestamps count in microseconds, so a minute is 60,000,000 of them.
    const qint64 minute = 60LL * 1000000;
    struct Case {
        std::optional<qint64> ageMinutes;
        std::optional<qint64> boundMinutesBeforeNow;
    };
    // The values 60 and 61 sit on both sides of the limit, so a change from "at most" to "less
    // than" is noticed.
    for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{10, 15}, Case{60, 65}, Case{61, 61}, Case{120, 120}}) {
        // Each pass overwrites or clears the one entry for room, so no case depends on the one
        // before it.
        if (c.ageMinutes)
            await(f.syncState.setLastSync(u"room"_qs, now.addMicros(-*c.ageMinutes * minute)));
        else
            await(f.syncState.clearForTable(u"room"_qs));
        const auto bound = await(f.entities.resolveLastSync(u"room"_qs, false));
        ASSERT_EQ(bound.has_value(), c.boundMinutesBeforeNow.has_value());
        if (bound) {
            // For an age of 10 the bound must be now minus 15 minutes to the microsecond; rounding
            // in storage would fail here.
            EXPECT_EQ(bound->micros(), now.micros() - *c.boundMinutesBeforeNow * minute) << *c.ageMinutes;
            EXPECT_TRUE(bound->isUtc());
        }
    }
    // Hard-delete tables never load by watermark.
    EXPECT_FALSE(await(f.entities.resolveLastSync(u"room"_qs, true)).has_value());
}

}  // namespace
}  // namespace halvex
