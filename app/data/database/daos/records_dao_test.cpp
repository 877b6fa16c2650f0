/*
 * Exercises the patient, prescription and appointment access objects against a real schema held by
 * a DatabaseFixture. Each test builds its own fixture, writes records through an access object,
 * then reads them back through it or through raw SQL, which also shows rows marked deleted.
 * Observed queries deliver later, so those tests store the delivered value in an optional and spin
 * until it is filled. Many sample dates fall on the changes to and from summer time, where local
 * and UTC times are easiest to mix up.
 */
#include "core/clock.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/entities/row/json_row.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {

// Reads the column names from SQLite itself, in declaration order, so the result depends on the
// created table and not on any mapping. An unknown table gives an empty list.
QStringList schemaColumns(DatabaseFixture& f, const QString& table) {
    QStringList out;
    for (const auto& r : f.sql(u"PRAGMA table_info("_qs + table + u')')) out << r.text(u"name");
    return out;
}

// Converts a sample record only to learn which columns toRow writes and in which order; the values
// are dropped.
template <typename T>
QStringList mappingColumns(const TableMapping<T>& m, const T& sample) {
    QStringList out;
    const SqlRow row = m.toRow(sample);
    for (const auto& [name, value] : row.columns()) out << name;
    return out;
}

// Leaves the id unset, so the database assigns it on insert and tests have to read it back.
Patient patient(const char16_t* first, bool deleted = false) {
    return Patient{.firstName = QString::fromUtf16(first), .lastName = u"Muster"_qs, .officeId = 1, .deleted = deleted};
}

// The end is derived from the start: 1,800,000,000 microseconds are 1,800 seconds, so each
// appointment lasts 30 minutes.
Appointment appointment(qint64 therapist, qint64 patientId, Timestamp start, const char16_t* status = u"planned",
                        bool deleted = false) {
    return Appointment{.patientId = patientId,
                       .therapistId = therapist,
                       .officeId = 1,
                       .start = start,
                       .end = start.addMicros(1800'000'000LL),
                       .status = QString::fromUtf16(status),
                       .deleted = deleted};
}

TEST(RecordsDaoTest, MappingsMatchTheSchema) {
    DatabaseFixture f;
    // List equality includes order, so a mapping that writes the right columns in another sequence
    // than the schema fails here too.
    EXPECT_EQ(mappingColumns(PatientDao::tableMapping(), patient(u"A")), schemaColumns(f, u"patient"_qs));
    EXPECT_EQ(mappingColumns(PrescriptionDao::tableMapping(), Prescription{}), schemaColumns(f, u"prescription"_qs));
    EXPECT_EQ(mappingColumns(AppointmentDao::tableMapping(), Appointment{}), schemaColumns(f, u"appointment"_qs));
    // Comparing addresses shows that repeated calls hand out the same access object.
    EXPECT_EQ(&f.db->patientsDao(), &f.db->patientsDao());
    EXPECT_EQ(f.db->prescriptionDao().tableName(), u"prescription"_qs);
    EXPECT_EQ(f.db->appointmentDao().tableName(), u"appointment"_qs);
}

TEST(RecordsDaoTest, PatientLocalRoundTripFromBackendRow) {
    DatabaseFixture f;
    auto& dao = f.db->patientsDao();
    Json row = Json::parse(R"({"id":5,"first_name":"Jörg","last_name":"Öz","office_id":2,"birth_date":"2024-03-31",
        "co_payment_exempt_until":"2024-10-27T00:00:00.000","created_at":"2024-10-27T01:30:00Z","location":"52.5,13.4",
        "previous_names":[{"first_name":"A","last_name":"B","changed_at":null}],"beihilfe":true,"newsletter_enabled":false})");
    // The inner call reads the backend row, toJson() puts it in its outgoing form, and the outer
    // call reads that form again.
    Patient sent = Patient::fromJson(Patient::fromJson(row).toJson());  // through the cipher
    EXPECT_EQ(sent.createdAt, std::nullopt);                            // never sent
    // The outgoing form drops created_at, so it is taken from a direct parse; without this the
    // stored row would have no creation time to check further down.
    sent.createdAt = Patient::fromJson(row).createdAt;
    await(dao.insertOrUpdate(sent));
    const auto all = await(dao.getAll());
    ASSERT_EQ(all.size(), 1u);
    const Patient& p = all.front();
    EXPECT_EQ(p.toJson(false), sent.toJson(false));
    // A date without a time must stay on its calendar day at local midnight. Read as a UTC
    // instant, it could shift to another day or hour.
    EXPECT_EQ(p.birthDate->date(), QDate(2024, 3, 31));
    EXPECT_EQ(p.birthDate->time(), QTime(0, 0));
    EXPECT_EQ(p.coPaymentExemptUntil->date(), QDate(2024, 10, 27));
    EXPECT_EQ(p.createdAt->toIsoUtc(), u"2024-10-27T01:30:00.000Z"_qs);
    // The two fields keep different text forms: birth_date goes out as a bare date,
    // co_payment_exempt_until with a time and no zone.
    EXPECT_EQ(p.toJson(false)["birth_date"], "2024-03-31");
    EXPECT_EQ(p.toJson(false)["co_payment_exempt_until"], "2024-10-27T00:00:00.000");
    // Plain values in the local table.
    EXPECT_EQ(f.sql(u"SELECT firstName, previous_names FROM patient"_qs).front().text(u"firstName"), u"Jörg"_qs);
}

TEST(RecordsDaoTest, PatientQueries) {
    DatabaseFixture f;
    auto& dao = f.db->patientsDao();
    // The third patient is stored already marked deleted, so the table holds three rows while live
    // reads see two.
    await(dao.insertAll({patient(u"A"), patient(u"B"), patient(u"C", true)}));
    const auto ids = f.sql(u"SELECT id FROM patient ORDER BY id"_qs);
    ASSERT_EQ(ids.size(), 3u);
    const qint64 a = ids[0].integer(u"id"), b = ids[1].integer(u"id"), c = ids[2].integer(u"id");

    // Of the four ids, c belongs to a deleted row and 999 to no row, so only A and B come back,
    // without an error. The names are sorted first because the test does not depend on result
    // order.
    auto some = await(dao.getByIds({b, c, a, 999}));
    QStringList names;
    for (const auto& p : some) names << p.firstName;
    names.sort();
    EXPECT_EQ(names, (QStringList{u"A"_qs, u"B"_qs}));
    EXPECT_TRUE(await(dao.getByIds({})).empty());

    // The outer optional tells whether the listener has run, the inner one whether a live row was
    // found. A single optional could not tell "not called yet" from "called with no row".
    std::optional<std::optional<Patient>> seen;
    const auto sub = dao.observeById(c).listen([&](const std::optional<Patient>& p) { seen = p; });
    ASSERT_TRUE(spinUntil([&] { return seen.has_value(); }));
    EXPECT_FALSE(seen->has_value());

    std::optional<std::vector<Patient>> everyone;
    const auto sub2 = dao.observeAllIncludingDeleted().listen([&](const std::vector<Patient>& l) { everyone = l; });
    ASSERT_TRUE(spinUntil([&] { return everyone.has_value(); }));
    EXPECT_EQ(everyone->size(), 3u);
    EXPECT_EQ(await(dao.getAll()).size(), 2u);

    // Created after the inserts, so the expected list holds just the deletion: two ids in one call
    // give one announcement of the table.
    ChangeRecorder changes(*f.db);
    await(dao.deleteByIds({a, b}));
    EXPECT_TRUE(spinUntil([&] { return changes.names == QStringList{u"patient"_qs}; }));
    // deleteByIds removes rows physically, unlike the deleted flag: three rows less a and b leaves
    // the flagged row c.
    EXPECT_EQ(f.sql(u"SELECT count(*) AS n FROM patient"_qs).front().integer(u"n"), 1);
}

TEST(RecordsDaoTest, PrescriptionLocalRows) {
    DatabaseFixture f;
    auto& dao = f.db->prescriptionDao();
    // 02:30 does not exist on this day where clocks jump from 02:00 to 03:00. Whatever instant
    // localFromParts settles on has to survive storage to the microsecond.
    Prescription p{.createdAt = Timestamp::localFromParts(QDate(2024, 3, 31), QTime(2, 30)),  // in the DST gap
                   .birthDate = Timestamp::localMidnight(QDate(1980, 2, 29)),
                   .dismissedPatientDiffKeys = {u"zip"_qs},
                   .issueDate = Timestamp::localMidnight(QDate(2024, 10, 27)),
                   .accidentInsurerId = 7,
                   .urgent = true};
    await(dao.insertOrUpdate(p));
    // A second row, flagged deleted, proves that getAll() filters: two rows are stored and one
    // comes back.
    await(dao.insertOrUpdate(Prescription{.createdAt = Clock::now(), .deleted = true}));
    const auto live = await(dao.getAll());
    ASSERT_EQ(live.size(), 1u);
    const Prescription& back = live.front();
    EXPECT_EQ(back.createdAt.micros(), p.createdAt.micros());
    EXPECT_EQ(back.dismissedPatientDiffKeys, p.dismissedPatientDiffKeys);
    EXPECT_TRUE(back.urgent);
    EXPECT_EQ(back.accidentInsurerId, 7);
    // The original has no id because the database assigned it, so the id is copied onto a
    // duplicate before the complete records are compared as JSON.
    EXPECT_EQ(back.toJson(), [&] {
        Prescription withId = p;
        withId.id = back.id;
        return withId.toJson();
    }());
    // The key list is held as JSON array text in one column, so a single key zip is stored with
    // its brackets and quotes.
    EXPECT_EQ(f.sql(u"SELECT dismissed_patient_diff_keys AS k FROM prescription WHERE id = ?1"_qs, sqlArgs(*back.id))
                  .front()
                  .text(u"k"),
              u"[\"zip\"]"_qs);

    // Any non-zero integer reads as true.
    f.sql(u"UPDATE prescription SET is_follow_up = 2 WHERE id = ?1"_qs, sqlArgs(*back.id));
    EXPECT_TRUE(await(dao.getAll()).front().isFollowUp);

    std::optional<std::vector<Prescription>> everyone;
    const auto sub = dao.observeAllIncludingDeleted().listen([&](const std::vector<Prescription>& l) { everyone = l; });
    ASSERT_TRUE(spinUntil([&] { return everyone.has_value(); }));
    EXPECT_EQ(everyone->size(), 2u);
}

TEST(RecordsDaoTest, AppointmentLocalRowsAndRangeQueries) {
    DatabaseFixture f;
    auto& dao = f.db->appointmentDao();
    // A DST day: 2024-03-31 has 23 hours in Berlin.
    const Timestamp from = Timestamp::localMidnight(QDate(2024, 3, 31));
    // The range is half open: a start equal to from belongs to it, a start equal to to does not.
    // Taking local midnight for both ends, rather than adding 24 hours, keeps the range to the 23
    // hours of this day.
    const Timestamp to = Timestamp::localMidnight(QDate(2024, 4, 1));
    const Timestamp morning = Timestamp::localFromParts(QDate(2024, 3, 31), QTime(9, 0));
    await(dao.insertAll({
        appointment(4, 1, from),                           // at from: in
        appointment(4, 2, morning, u"requested"),          // in
        appointment(4, 3, to),                             // at to: out
        appointment(4, 1, morning, u"completed"),          // out
        appointment(4, 1, morning, u"canceledByPatient"),  // out
        appointment(4, 1, morning, u"planned", true),      // deleted: out
        appointment(5, 1, morning),                        // other therapist
        appointment(4, 1, from.addMicros(-1000)),          // before: out
    }));
    // Two of the eight rows pass: the planned one at midnight and the requested one at 09:00, in
    // order of start. Completed and cancelled appointments are left out even though their times
    // fit.
    const auto forTherapist = await(dao.getAppointmentsForTherapistWithinRange(4, from, to));
    ASSERT_EQ(forTherapist.size(), 2u);
    EXPECT_EQ(forTherapist[0].start, from);
    EXPECT_EQ(forTherapist[1].status, u"requested"_qs);
    // Patient 1 has six rows, but the completed, cancelled, deleted and too early ones drop out.
    // What remains is therapist 4 at midnight and therapist 5 at 09:00.
    const auto forPatient = await(dao.getAppointmentsForPatientWithinRange(1, from, to));
    ASSERT_EQ(forPatient.size(), 2u);
    EXPECT_EQ(forPatient[0].therapistId, 4);
    EXPECT_EQ(forPatient[1].therapistId, 5);

    const auto one = forTherapist[1];
    // Times come back as local ones, not merely as the same instant in UTC.
    EXPECT_FALSE(one.start.isUtc());
    EXPECT_EQ(one.start, morning);
    EXPECT_EQ(one.end.micros() - one.start.micros(), 1800'000'000LL);

    // Backend row -> local row -> backend row.
    Json row = Json::parse(R"({"id":77,"office_id":1,"patient_id":null,"therapist_id":4,"blocker":true,
        "start":"2024-10-27T00:30:00Z","end":"2024-10-27T01:30:00Z","note":"Mittag","report_updated_at":"2024-10-27T02:00:00+01:00",
        "non_billable":true})");
    // The blocker has a null patient_id, which the entity holds as 0, as checked below.
    const Appointment blocker = Appointment::fromJson(row);
    await(dao.insertOrUpdate(blocker));
    std::optional<std::optional<Appointment>> seen;
    const auto sub = dao.observeById(77).listen([&](const std::optional<Appointment>& a) { seen = a; });
    ASSERT_TRUE(spinUntil([&] { return seen.has_value(); }));
    ASSERT_TRUE(seen->has_value());
    // The first star opens the "listener has run" optional, the second the "row exists" one; both
    // were asserted just before.
    const Appointment& back = **seen;
    EXPECT_TRUE(back.blocker);
    EXPECT_EQ(back.patientId, 0);
    EXPECT_EQ(back.toJson(), blocker.toJson());
    // The offset is folded into UTC: 02:00 at +01:00 goes out as 01:00Z, the same instant.
    EXPECT_EQ(back.toJson()["report_updated_at"], "2024-10-27T01:00:00.000Z");
}

}  // namespace
