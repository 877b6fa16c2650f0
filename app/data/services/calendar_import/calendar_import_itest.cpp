// The calendar import against the stand-in: orphan prescriptions, batches of 100, the reload of the
// local tables, and a second import of the same file.
#include "core/clock.h"
#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"
#include "data/services/calendar_import/calendar_import_service.h"
#include "data/services/office/office_service.h"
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

// Two sign-ins of the same admin: `other` prepares and inspects rows on the backend, `device`
// carries the import, so the interceptor sees none of the preparation. Members are initialised in
// the order they are declared, and later ones use earlier ones, so the order matters. The lambdas
// hold `this`; a copied or moved harness would still point to the old one.
struct ImportHarness {
    Practice practice = createPractice(u"Praxis Kalenderimport"_qs);
    TestClient other = signedIn(practice.adminEmail);
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    FixedOffice office;
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*device, lookup};
    CalendarImportService service{entities};
    qint64 therapist = 0;
    std::vector<int> appointmentBatches;  // rows per appointment insert
    // Read at each send, so a test can switch it on after the harness is built.
    bool refusePrescriptions = false;

    ImportHarness() {
        office.id = practice.officeId;
        registerSyncTables(entities, links, children, *local.db);
        therapist = insert("therapist", {{"first_name", "Tina"}})["id"].get<qint64>();
        // Runs before a request goes out, so a batch the backend then refuses is recorded as well.
        device->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.method == "POST" && r.path == u"/rest/v1/appointment") {
                const Json rows = Json::parse(r.body.toStdString());
                appointmentBatches.push_back(rows.is_array() ? int(rows.size()) : 1);
            }
            // Only inserts of prescriptions fail; reading that table still works, which the reload
            // after the import needs.
            if (refusePrescriptions && r.method == "POST" && r.path == u"/rest/v1/prescription")
                throw BackendException::network(u"offline"_qs);
            co_return;
        });
    }
    // Returns the stored row as a single object, including the id the backend gave it. The
    // practice's office_id replaces one the caller set.
    Json insert(const char* table, Json row) {
        row["office_id"] = practice.officeId;
        return await(other->from(QString::fromLatin1(table)).insert(row).select().single().rows());
    }
    // The row goes through field encryption on its way to the backend. The returned patient takes
    // its names from the arguments, because matching needs plain text.
    Patient patient(const char* first, const char* last) {
        const Json row = insert("patient", FieldCrypto::instance().encryptEntityJson(
                                               u"patient"_qs, {{"first_name", first}, {"last_name", last}}));
        Patient p;
        p.id = row["id"].get<qint64>();
        p.firstName = QString::fromUtf8(first);
        p.lastName = QString::fromUtf8(last);
        p.officeId = practice.officeId;
        return p;
    }
    // Ordered by id, so the first element is the row that was inserted first.
    Json remote(const char* table) {
        return await(other->from(QString::fromLatin1(table)).select().order(u"id"_qs).rows());
    }
    std::size_t localCount(const char* table) {
        return local.sql(u"SELECT id FROM %1 WHERE deleted = 0"_qs.arg(QString::fromLatin1(table))).size();
    }
};

// An empty `end` still writes a DTEND line, just without a value.
QByteArray event(const char* summary, const char* start, const char* end) {
    return QByteArray("BEGIN:VEVENT\r\nDTSTART:") + start + "\r\nDTEND:" + end + "\r\nSUMMARY:" + summary +
           "\r\nEND:VEVENT\r\n";
}

// Of seven events five match: three for Becker and two for Weiß. "Unbekannt" is skipped, and the
// one from 2026 is dropped as past without being counted.
TEST(CalendarImportITest, ImportsMatchedEventsWithOrphanPrescriptionsOnce) {
    ImportHarness h;
    const std::vector<Patient> patients = {h.patient("Anna", "Becker"), h.patient("Jürgen", "Weiß")};
    // The byte order mark stands in a literal of its own. Joined with the next one, the B and E of
    // BEGIN would be read as further hex digits of the last escape.
    const QByteArray file =
        "\xEF\xBB\xBF"
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" +
        event("KG Becker", "20270111T080000", "20270111T083000") +
        event("KG Weiss Jürgen", "20270111T090000", "20270111T093000") +
        event("KG Becker", "20270112T080000", "20270112T083000") +
        event("Unbekannt", "20270112T090000", "20270112T093000") + event("KG Becker", "20270113T080000", "") +
        event("MT Weiß", "20270113T100000Z", "20270113T104500Z") +
        event("KG Becker alt", "20260101T080000", "20260101T083000") + "END:VCALENDAR\r\n";
    CalendarMatchResult match;
    {
        // Noon on 10 January 2027 makes the events from the 11th on upcoming. The fixed clock
        // covers just the matching; the import itself does not filter by date.
        ScopedFixedClock clock(Timestamp::localFromParts(QDate(2027, 1, 10), QTime(12, 0)));
        match = CalendarImportService::matchFromBytes(file, patients);
    }
    ASSERT_EQ(match.matched.size(), 5u);
    EXPECT_EQ(match.skipped, 1);

    DebugLogCapture log;
    EXPECT_EQ(await(h.service.importAppointments(match.matched, h.practice.officeId, h.therapist)), 5);
    EXPECT_TRUE(log.contains(u"✅ 5 Termine (mit 2 Rezepten) aus Kalender importiert."_qs))
        << log.lines().join(u'\n').toStdString();
    const Json prescriptions = h.remote("prescription");
    ASSERT_EQ(prescriptions.size(), 2u);
    std::map<qint64, qint64> prescriptionOf;  // patient → prescription
    for (const Json& p : prescriptions) {
        EXPECT_EQ(p["type"], "orphan");
        EXPECT_EQ(p["deleted"], false);
        prescriptionOf[p["patient_id"].get<qint64>()] = p["id"].get<qint64>();
    }
    EXPECT_EQ(prescriptionOf.begin()->first, *patients[0].id);  // the first patient's group comes first
    const Json appointments = h.remote("appointment");
    ASSERT_EQ(appointments.size(), 5u);
    for (const Json& a : appointments) {
        // Each appointment must carry the prescription of its own patient, not just one of the
        // two.
        EXPECT_EQ(a["prescription_id"], prescriptionOf[a["patient_id"].get<qint64>()]);
        EXPECT_EQ(a["therapist_id"], h.therapist);
        EXPECT_EQ(a["status"], "planned");
        EXPECT_EQ(a["type"], "physiotherapie");
    }
    // Five rows fit into one batch, so there is one insert request.
    EXPECT_EQ(h.appointmentBatches, std::vector<int>{5});
    // The local tables were loaded again from the backend.
    EXPECT_EQ(h.localCount("prescription"), 2u);
    EXPECT_EQ(h.localCount("appointment"), 5u);
    // Holds the appointments of both patients in spite of its name; the search below goes by start
    // time.
    const auto becker = await(h.entities.getAll<Appointment>());
    const auto third = std::find_if(becker.begin(), becker.end(), [](const Appointment& a) {
        return a.start == Timestamp::localFromParts(QDate(2027, 1, 13), QTime(8, 0));
    });
    ASSERT_NE(third, becker.end());
    EXPECT_EQ(third->end, Timestamp::localFromParts(QDate(2027, 1, 13), QTime(8, 30)));  // no DTEND: 30 minutes

    // The same file again: every appointment exists (same patient, start and end), nothing is added.
    EXPECT_EQ(await(h.service.importAppointments(match.matched, h.practice.officeId, h.therapist)), 0);
    EXPECT_EQ(h.remote("appointment").size(), 5u);
    EXPECT_EQ(h.remote("prescription").size(), 2u);
    // Still the one request of the first run, so the second sent no insert at all.
    EXPECT_EQ(h.appointmentBatches.size(), 1u);
    EXPECT_EQ(await(h.service.importAppointments({}, h.practice.officeId, h.therapist)), 0);
}

// A failed prescription must not cost the patient the appointments: all 250 are stored, without a
// prescription.
TEST(CalendarImportITest, StoresInBatchesOfOneHundredAndSurvivesAMissingPrescription) {
    ImportHarness h;
    const Patient p = h.patient("Paula", "Lang");
    std::vector<MatchedAppointment> many;
    for (int i = 0; i < 250; ++i) {
        // Eight slots a day from 8 to 15 o'clock, so no two overlap: i = 9 falls on 2 February at
        // 9:00, and i = 249 on 4 March at 9:00.
        const Timestamp start = Timestamp::localFromParts(QDate(2027, 2, 1).addDays(i / 8), QTime(8 + i % 8, 0));
        many.push_back({*p.id, u"Paula Lang"_qs, start, start.addMicros(qint64(30) * 60 * 1000000)});
    }
    h.refusePrescriptions = true;
    DebugLogCapture log;
    EXPECT_EQ(await(h.service.importAppointments(many, h.practice.officeId, h.therapist)), 250);
    // The last batch holds what is left over, 250 - 200 = 50.
    EXPECT_EQ(h.appointmentBatches, (std::vector<int>{100, 100, 50}));
    EXPECT_FALSE(log.lines().filter(u"⚠️ Rezept für Patient %1 nicht angelegt: "_qs.arg(*p.id)).isEmpty());
    const Json stored = h.remote("appointment");
    ASSERT_EQ(stored.size(), 250u);
    EXPECT_TRUE(stored[0]["prescription_id"].is_null());
    EXPECT_EQ(h.localCount("appointment"), 250u);
}

// Batches are separate requests: when the second fails, the 100 rows of the first stay and the
// exception reaches the caller.
TEST(CalendarImportITest, ARejectedBatchEndsTheImportAndKeepsEarlierBatches) {
    ImportHarness h;
    const Patient p = h.patient("Olaf", "Kurz");
    std::vector<MatchedAppointment> list;
    for (int i = 0; i < 150; ++i) {
        const Timestamp start = Timestamp::localFromParts(QDate(2027, 3, 1).addDays(i), QTime(9, 0));
        list.push_back({*p.id, u"Olaf Kurz"_qs, start, start.addMicros(qint64(30) * 60 * 1000000)});
    }
    // Overlaps the 10th appointment: the backend refuses the second batch.
    list[120].start = list[10].start.addMicros(qint64(10) * 60 * 1000000);
    // Index 10 is 11 March, 9:00 to 9:30; index 120 becomes 9:10 to 9:40 on that day. Start and
    // end differ, so the duplicate check lets it through, and it lands in the second batch, rows
    // 100 to 149.
    list[120].end = list[10].end.addMicros(qint64(10) * 60 * 1000000);
    EXPECT_THROW(await(h.service.importAppointments(list, h.practice.officeId, h.therapist)), BackendException);
    EXPECT_EQ(h.remote("appointment").size(), 100u);
    // The prescription is created before the first batch and is not taken back when a later one
    // fails.
    EXPECT_EQ(h.remote("prescription").size(), 1u);
}

}  // namespace
}  // namespace halvex
