// The demo practice against the backend stand-in, with a real encrypted cache: what a new practice holds
// after seeding for each insurance scope (at the backend and in the cache), that a second run adds
// nothing, and the failures the seeder steps over or stops at.
#include "core/clock.h"
#include "core/debug_log.h"
#include "data/billing/gkv/gkv_billing.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/gkv_tariff_dao.h"
#include "data/database/daos/health_insurer_dao.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_treatment_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/complaint.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/invoice_item.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/demo_data/demo_data_samples.h"
#include "data/services/demo_data/demo_practice_setup.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <map>
#include <set>

namespace halvex {
namespace {

using namespace halvex::test;

// Friday, 13 March 2026, 12:30 in Berlin: last week, this week and next week around it.
const QDate kToday(2026, 3, 13);
// Half past twelve splits the fixed Friday: a session that ended before it must be completed, a
// later one planned. Expected dates below are offsets from kToday, so they hold as long as the
// clock is pinned to this moment.
Timestamp fixedNow() { return Timestamp::localFromParts(kToday, QTime(12, 30)); }

// The backend's default catalogue while a test runs; emptied again at its end (other tests read it).
struct Catalogue {
    // Clears first, so rows left by an earlier run that ended before its destructor cannot add to
    // the counts, and an unfilled catalogue is really empty.
    explicit Catalogue(bool filled) {
        clear();
        if (!filled) return;
        auto s = serviceClient();
        // Six rows that must become four treatments: the repeated name differs just in case and
        // outer blanks, and the last name is blank. Fango has no short name, which keeps it out of
        // the treatments given to the therapists, so four treatments lead to three per therapist.
        await(s->from(u"default_treatment"_qs)
                  .insert(Json::array(
                      {{{"name", "Krankengymnastik"}, {"short_name", "KG"}, {"duration", 20}, {"price_cents", 2800}},
                       {{"name", "Manuelle Therapie"}, {"short_name", "MT"}, {"duration", 25}, {"price_cents", 3400}},
                       {{"name", "Fango"}, {"duration", 20}, {"price_cents", 1200}},
                       {{"name", "Manuelle Lymphdrainage 45"},
                        {"short_name", "MLD-45"},
                        {"duration", 45},
                        {"price_cents", 5200}},
                       {{"name", " krankengymnastik "}, {"short_name", "KG"}},  // the same name once more
                       {{"name", "  "}, {"short_name", "X"}}}))
                  .execute());
    }
    ~Catalogue() { clear(); }
    // The filter on id matches every non-negative id, so the whole table goes, not just the rows
    // inserted above. It is static because it needs no state of the object; constructor and
    // destructor share it.
    static void clear() { await(serviceClient()->from(u"default_treatment"_qs).remove().gte(u"id"_qs, 0).execute()); }
};

// One practice with two sessions of the same admin. The seeder works through device, which is
// where tests inject failures; checks go through reader, so they still see the backend when device
// is cut off. The practice has to stay the first member, because the initialisers of both sessions
// use its email address.
struct SeedHarness {
    Practice practice = createPractice(u"Praxis Sonnenhof"_qs);
    TestClient reader = signedIn(practice.adminEmail);
    TestClient device = signedIn(practice.adminEmail);
    // Held by pointer so that a test can replace it with an empty cache in the middle of a run, as
    // if the practice were opened on a new device.
    std::unique_ptr<DatabaseFixture> local = std::make_unique<DatabaseFixture>();
    DemoDataSeeder::Hooks hooks{
        .federalStateOf = [](const std::optional<QString>& zip) -> std::optional<QString> {
            // Stands in for the holiday table: a postal code starting with 79 is in BW, any other
            // or a missing one gives no state. The practice's expected federal state therefore
            // shows that this hook was asked.
            return zip && zip->startsWith(u"79") ? std::optional<QString>(u"BW"_qs) : std::nullopt;
        },
        .documentVersionOf =
            [](const QString& kind, const std::vector<OfficeDocument>&, const std::optional<Office>& office) {
                // Builds a version text that reveals both arguments: "datenschutz" for Praxis
                // Sonnenhof gives "da-Praxis Sonnenhof". A missing practice or name would leave
                // nothing after the dash, so the check on the signatures also proves that the
                // practice record was passed in.
                return kind.left(2) + u'-' + office.value_or(Office{}).name.value_or(QString());
            }};

    // Without a scope the row stays as createPractice left it, which is how the case of an unset
    // scope is made. It has to run before seed(), which picks its steps by the stored scope.
    void setScope(std::optional<std::string> scope) {
        if (scope)
            await(reader->from(u"office"_qs)
                      .update({{"insurance_scope", *scope}})
                      .eq(u"id"_qs, practice.officeId)
                      .execute());
    }
    // True when every write of the run stood.
    bool seed() { return await(seedDemoPractice(*device, *local->db, hooks)); }
    // The practice's live rows of a table at the backend, oldest first.
    template <typename T>
    std::vector<T> remote(const char* table) {
        // Ordering by id gives the order of creation. The tests rely on it, since they use the
        // index in the result as the position in the sample data.
        const Json rows = await(reader->from(QString::fromLatin1(table))
                                    .select()
                                    .eq(u"office_id"_qs, practice.officeId)
                                    .order(u"id"_qs)
                                    .rows());
        std::vector<T> out;
        for (const auto& r : rows) out.push_back(T::fromJson(r));
        return out;
    }
    std::size_t remoteCount(const char* table) {
        // Fetches ids alone and counts them, so tables whose entity type is not needed here can be
        // counted too.
        return await(reader->from(QString::fromLatin1(table))
                         .select(u"id"_qs)
                         .eq(u"office_id"_qs, practice.officeId)
                         .rows())
            .size();
    }
    // Returned as raw Json so that tests can tell a null column from a filled one, as they do for
    // ik.
    Json office() { return await(reader->from(u"office"_qs).select().eq(u"id"_qs, practice.officeId).single().rows()); }

    // Counts at the backend, by table.
    std::map<std::string, std::size_t> counts() {
        // Returned as one map so that two states of a practice compare with a single equality
        // check. A table missing from the list below is not covered by the checks that a second
        // run adds nothing.
        std::map<std::string, std::size_t> out;
        for (const char* t : {"treatment", "therapist", "therapist_treatment", "therapist_working_hours", "patient",
                              "pain_areas", "prescription", "prescription_treatment", "appointment",
                              "patient_signature", "invoice", "bank_transaction", "invoice_item", "waitlist_entries",
                              "health_insurer", "gkv_tariff", "appointment_treatment"})
            out[t] = remoteCount(t);
        return out;
    }
};

// The billing computation over the seeded cache: the two statutory series of the first two statutory
// patients, ready at the AOK with tariff prices and their co-payment figures, and nothing else.
void expectTwoSeriesReadyToBill(db::AppDatabase& d, const std::vector<Patient>& patients) {
    // Reads every input from the cache, not the backend. The result is therefore right only if the
    // seeder's writes also reached the cache with their links between session, treatment, tariff
    // and insurer intact.
    const auto billable = GkvBilling::computeBillable(
        {}, await(d.appointmentTreatmentDao().getAll()), await(d.appointmentDao().getAll()),
        await(d.healthInsurerDao().getAll()), await(d.patientsDao().getAll()), await(d.prescriptionDao().getAll()),
        await(d.gkvTariffDao().getAll()), await(d.treatmentDao().getAll()));
    // An ASSERT in a helper leaves just this function; the calling test goes on with its next
    // check.
    ASSERT_EQ(billable.size(), 2u);
    std::set<qint64> billed;
    for (const auto& b : billable) {
        SCOPED_TRACE(b.patientName().toStdString());
        billed.insert(*b.prescription.patientId);
        ASSERT_TRUE(b.patient);
        EXPECT_TRUE(b.patient->insuranceNumber);  // the billing file's KVNR
        EXPECT_TRUE(b.issues.empty()) << b.issues.front().message.toStdString();
        EXPECT_EQ(b.insurerIk, u"108018007"_qs);
        EXPECT_EQ(b.insurerName, u"AOK Baden-Württemberg"_qs);
        // The six sessions of a series use the same treatment, so they collapse into one position
        // with count 6 instead of six positions.
        ASSERT_EQ(b.positions.size(), 1u);
        EXPECT_EQ(b.positions[0].positionNumber, u"X0501"_qs);
        EXPECT_EQ(b.positions[0].count(), 6);
        EXPECT_EQ(b.positions[0].unitPriceCents, 2867);  // the tariff, not the treatment's 2800
        // One series is liable for the co-payment and the other is not, so both branches are
        // covered. The amount fits ten percent of 6 x 2867 = 17202 cents, rounded to 1720, plus
        // 1000 cents, which makes 2720.
        const bool collected = b.prescription.coPaymentStatus == u"liable"_qs;
        EXPECT_EQ(b.coPaymentCents, collected ? 2720 : 0);
        EXPECT_EQ(b.coPaymentMark, collected ? 3 : 1);
        EXPECT_EQ(b.retainedCoPaymentCents, collected ? 2720 : 0);
        if (collected)
            EXPECT_EQ(b.prescription.coPaymentReceiptNumber, u"Z"_qs + QString::number(*b.prescription.id) + u"-1"_qs);
    }
    // Positions 0 and 3 are the first two statutory patients when every third patient is
    // statutory. That holds for the scope both, which the callers' practices have; with statutory
    // patients throughout, other positions would come first. The set also shows that the two
    // series belong to different patients.
    EXPECT_EQ(billed, (std::set<qint64>{*patients[0].id, *patients[3].id}));
}

// Seeds a new practice per case, checks the backend and the cache against figures derived from the
// case, then seeds twice more and expects unchanged counts.
TEST(DemoDataSeederITest, FillsANewPracticeForEachScopeAndASecondRunAddsNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> storedScope;
        bool catalogue;
        QString insuranceOfPosition1;  // "law" or "private"
        // When true, positions 0, 3, 6 and so on are statutory and the others private. When false,
        // all patients have the insurance given for position 1.
        bool everyThirdLaw;
        QString payerType;
    };
    // The last two cases each remove one condition of statutory billing: one has the scope but no
    // catalogue, the other a catalogue but a private scope. Just the first case meets both and
    // gets insurers, tariffs and the two series.
    const std::vector<Case> cases = {
        {"no stored scope", std::nullopt, true, u"private"_qs, true, u"self_pay"_qs},
        {"statutory only, no catalogue", "statutory_only", false, u"law"_qs, false, u"insurance"_qs},
        {"private only", "private_only", true, u"private"_qs, false, u"self_pay"_qs},
    };
    // Has to live through all cases, since the seeder and the expectations take their dates from
    // the same moment.
    ScopedFixedClock clock(fixedNow());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue catalogue(c.catalogue);
        SeedHarness h;
        h.setScope(c.storedScope);
        // The flag is static and outlives a case. Without the reset, the check after the run could
        // pass on the value left by the case before.
        DemoDataSeeder::setDemoJustSeeded(false);
        {
            DebugLogCapture log;
            EXPECT_TRUE(h.seed());
            EXPECT_TRUE(log.contains(u"✅ Demo-Daten: 72 von 72 Terminen angelegt."_qs));
        }
        EXPECT_TRUE(DemoDataSeeder::demoJustSeeded());

        // The practice: its own name kept, the rest filled from the samples, the scope, duration and grid.
        const Json office = h.office();
        EXPECT_EQ(office["name"], "Praxis Sonnenhof");
        EXPECT_EQ(Office::fromJson(office).city, u"Freiburg im Breisgau"_qs);
        // The state is not part of the samples' address; it comes from the hook, which maps the
        // practice's postal code to it.
        EXPECT_EQ(office["federal_state"], "BW");
        EXPECT_EQ(office["insurance_scope"], c.storedScope.value_or("both"));
        EXPECT_EQ(office["appointment_duration_preset"], "always_hour");
        EXPECT_EQ(office["appointment_slot_length"], 30);
        // An unset optional is unequal to any text, so the case without a stored scope counts as
        // not private here and gets its ik. The statutory case has none because its catalogue is
        // empty.
        EXPECT_EQ(office["ik"], c.catalogue && c.storedScope != "private_only" ? Json("260812342") : Json());

        const auto counts = h.counts();
        const std::size_t offered = c.catalogue ? 3 : 0;  // KG, MT, MLD-45 of the four named ones
        // Statutory billing: with a catalogue, unless the practice bills privately only. Two more
        // prescriptions of six finished appointments each.
        const bool statutory = c.catalogue && c.storedScope != "private_only";
        const std::size_t series = statutory ? 2 : 0;
        // Four although three are offered: Fango is stored as a treatment of the practice but
        // linked to no therapist.
        EXPECT_EQ(counts.at("treatment"), c.catalogue ? 4u : 0u);
        EXPECT_EQ(counts.at("therapist"), 2u);
        EXPECT_EQ(counts.at("therapist_treatment"), 2 * offered);
        // The two plans differ in length: one therapist works Monday to Friday, the other Monday
        // to Thursday, as the check on the appointments' weekdays shows.
        EXPECT_EQ(counts.at("therapist_working_hours"), 10u + 8u);
        EXPECT_EQ(counts.at("patient"), 50u);
        EXPECT_EQ(counts.at("pain_areas"), 25u);
        EXPECT_EQ(counts.at("prescription"), 50u + series);
        EXPECT_EQ(counts.at("prescription_treatment"), c.catalogue ? 50u + series : 0u);
        // The 72 consist of 24 old sessions, four for each of the six finished therapies, and 48
        // in the three weeks around today. With both statutory series the total is 72 + 12 = 84.
        EXPECT_EQ(counts.at("appointment"), 72u + 6 * series);
        EXPECT_EQ(counts.at("appointment_treatment"), 6 * series);
        EXPECT_EQ(counts.at("health_insurer"), statutory ? 4u : 0u);
        EXPECT_EQ(counts.at("gkv_tariff"), statutory ? 3u : 0u);  // KG, MT and MLD-45 have position numbers
        EXPECT_EQ(counts.at("patient_signature"), 66u);
        EXPECT_EQ(counts.at("invoice"), 9u);
        // Nine invoices run through paid, issued and draft in turn, so three are paid and have a
        // receipt. Two lines for each of the nine make the 18 items.
        EXPECT_EQ(counts.at("bank_transaction"), 3u);
        EXPECT_EQ(counts.at("invoice_item"), 18u);
        EXPECT_EQ(counts.at("waitlist_entries"), 3u);

        // The cache holds what the backend holds.
        db::AppDatabase& d = *h.local->db;
        // Compares counts only; that the cached rows also fit together is checked through the
        // billing computation further down.
        EXPECT_EQ(await(d.patientsDao().getAll()).size(), 50u);
        EXPECT_EQ(await(d.prescriptionDao().getAll()).size(), 50u + series);
        EXPECT_EQ(await(d.appointmentDao().getAll()).size(), 72u + 6 * series);
        EXPECT_EQ(await(d.complaintDao().getAll()).size(), 25u);
        EXPECT_EQ(await(d.invoiceDao().getAll()).size(), 9u);
        EXPECT_EQ(await(d.invoiceItemDao().getAll()).size(), 18u);
        EXPECT_EQ(await(d.bankTransactionDao().getAll()).size(), 3u);
        EXPECT_EQ(await(d.waitlistEntryDao().getAll()).size(), 3u);
        EXPECT_EQ(await(d.prescriptionTreatmentDao().getAll()).size(), c.catalogue ? 50u + series : 0u);
        EXPECT_EQ(await(d.therapistWorkingHoursDao().getAll()).size(), 18u);

        const auto therapists = h.remote<Therapist>("therapist");
        ASSERT_EQ(therapists.size(), 2u);
        EXPECT_EQ(therapists[0].gender, u"female"_qs);
        EXPECT_EQ(therapists[0].imageUrl, u"asset://assets/images/demo/therapeutin.webp"_qs);
        EXPECT_EQ(therapists[1].roles, u"physiotherapist"_qs);
        EXPECT_EQ(therapists[1].color, 1);

        const auto patients = h.remote<Patient>("patient");
        ASSERT_EQ(patients.size(), 50u);
        std::map<qint64, int> position;
        for (std::size_t i = 0; i < patients.size(); ++i) {
            // Maps the backend's ids back to sample positions, because the rules of the sample
            // data, such as isCompletedIndex, speak of positions.
            position[*patients[i].id] = int(i);
            const bool law = c.everyThirdLaw ? i % 3 == 0 : c.insuranceOfPosition1 == u"law";
            EXPECT_EQ(patients[i].insuranceType, law ? u"law"_qs : u"private"_qs) << i;
            // Patients alternate between the therapists: even positions belong to the first, odd
            // ones to the second.
            EXPECT_EQ(patients[i].therapistId, therapists[i % 2].id);
        }
        EXPECT_EQ(patients[1].gender, u"male"_qs);
        EXPECT_EQ(patients[2].birthDate, DemoDataSeeder::demoBirthDate(2, 2026));
        EXPECT_EQ(patients[7].phoneNumber, u"0170 1000007"_qs);
        EXPECT_EQ(patients[0].email,
                  patients[0].firstName.toLower() + u'.' + patients[0].lastName.toLower() + u"@example.com"_qs);

        // One prescription per patient; the finished therapies are older and fully used. The statutory
        // series are the prescriptions with a doctor's number.
        std::map<qint64, Prescription> prescriptionOf;
        std::vector<Prescription> statutorySeries;
        for (const auto& r : h.remote<Prescription>("prescription")) {
            // Splits by the doctor's number. The emplace keeps the first prescription of a patient
            // and drops a second, so the size of 50 below, with the total checked above, proves
            // exactly one ordinary prescription per patient.
            if (r.doctorLanr) statutorySeries.push_back(r);
            else prescriptionOf.emplace(*r.patientId, r);
        }
        ASSERT_EQ(prescriptionOf.size(), 50u);
        ASSERT_EQ(statutorySeries.size(), series);
        for (int i : {31, 32, 34, 35, 37, 38}) {
            const auto& r = prescriptionOf.at(*patients[i].id);
            // 63 days is nine weeks back, which puts the prescription before the old sessions that
            // use it up.
            EXPECT_EQ(r.date->date(), kToday.addDays(-63));
            EXPECT_EQ(r.numberOfAppointments, 4);
        }
        EXPECT_EQ(prescriptionOf.at(*patients[22].id).date->date(), kToday.addDays(-1));
        EXPECT_EQ(prescriptionOf.at(*patients[10].id).diagnosis, u"Impingement-Syndrom Schulter"_qs);
        EXPECT_EQ(prescriptionOf.at(*patients[5].id).insuredType, patients[5].insuranceType);

        // Appointments: each with its patient's prescription; the finished therapies only in the old series.
        const auto appointments = h.remote<Appointment>("appointment");
        // The Monday of the current week. Seven days before it, 2 March, is the border used below:
        // anything earlier must belong to an old series.
        const Timestamp monday = Timestamp::localMidnight(QDate(2026, 3, 9));
        std::map<int, int> oldSeries;
        std::map<qint64, int> statutorySessions;
        for (const auto& a : appointments) {
            // Sessions of the statutory series are checked for status and number and then skipped,
            // because the rules below on length, weekday and time describe the ordinary
            // appointments.
            if (std::any_of(statutorySeries.begin(), statutorySeries.end(),
                            [&](const Prescription& r) { return r.id == a.prescriptionId; })) {
                ++statutorySessions[*a.prescriptionId];
                EXPECT_EQ(a.status, u"completed"_qs);
                continue;
            }
            EXPECT_EQ(a.prescriptionId, prescriptionOf.at(a.patientId).id);
            // Each ordinary session lasts an hour, in line with the duration preset. The LL keeps
            // the product in 64 bits: 3,600,000,000 microseconds do not fit into a 32-bit int.
            EXPECT_EQ(a.end, a.start.addMicros(3600LL * 1000 * 1000));
            const QDate day = a.start.toLocal().date();
            const int p = position.at(a.patientId);
            const bool odd = a.therapistId == *therapists[1].id;
            if (day < monday.date().addDays(-7)) {
                ++oldSeries[p];
                EXPECT_EQ(a.status, u"completed"_qs);
                // Compared in local time. The series starts at 10:00 with the first therapist and
                // at 11:00 with the second.
                EXPECT_EQ(a.start.toLocal().time(), QTime(odd ? 11 : 10, 0));
                continue;
            }
            EXPECT_FALSE(DemoDataSeeder::isCompletedIndex(p)) << p;
            // Qt counts Monday as 1, so the first therapist's sessions may reach Friday (5) and
            // the second's end on Thursday (4).
            EXPECT_LT(day.dayOfWeek(), odd ? 5 : 6);
            EXPECT_EQ(a.start.toLocal().time().minute(), odd ? 30 : 0);
            // The end decides, not the start: a session still running at 12:30 would count as
            // planned.
            EXPECT_EQ(a.status, a.end < fixedNow() ? u"completed"_qs : u"planned"_qs);
        }
        // Comparing whole maps catches a missing patient, an extra one and a wrong number of
        // sessions at once.
        EXPECT_EQ(oldSeries, (std::map<int, int>{{31, 4}, {32, 4}, {34, 4}, {35, 4}, {37, 4}, {38, 4}}));
        // The lookup inserts 0 for a series without sessions, so a missing one fails the
        // comparison instead of throwing.
        for (const auto& r : statutorySeries) EXPECT_EQ(statutorySessions[*r.id], 6);
        if (statutory) expectTwoSeriesReadyToBill(*h.local->db, patients);
        // Fridays: only the even therapist; last week's are over, next week's planned (today's two slots
        // fall on finished therapies).
        std::map<QDate, std::set<QString>> fridays;
        // Each Friday collects its distinct statuses. A mix of completed and planned would give a
        // set of two, and any appointment today would add a third date, so either one breaks the
        // equality. The statutory sessions run through this loop as well.
        for (const auto& a : appointments)
            if (a.start.toLocal().date().dayOfWeek() == 5 && a.start.toLocal().date() >= monday.date().addDays(-7))
                fridays[a.start.toLocal().date()].insert(a.status);
        EXPECT_EQ(fridays, (std::map<QDate, std::set<QString>>{{kToday.addDays(-7), {u"completed"_qs}},
                                                               {kToday.addDays(7), {u"planned"_qs}}}));

        // Complaints on the body map: even positions, five points around the template's place.
        const auto complaints = h.remote<Complaint>("pain_areas");
        ASSERT_EQ(complaints.size(), 25u);
        EXPECT_EQ(complaints[0].patientId, *patients[0].id);
        EXPECT_EQ(complaints[0].description, u"Nackenverspannung"_qs);
        EXPECT_EQ(complaints[0].painCharacter, QStringList{u"ziehend"_qs});
        EXPECT_EQ(complaints[0].toNormalizedPoints().size(), 5u);
        // With complaints at even positions only, the eighth one belongs to the patient at
        // position 14.
        EXPECT_EQ(complaints[7].description, u"Ellenbogen (Tennisarm)"_qs);
        EXPECT_EQ(complaints[7].painLevel, 5);

        // Invoices: paid, issued, draft; numbered by the backend; receipts for the paid ones.
        const auto invoices = h.remote<Invoice>("invoice");
        ASSERT_EQ(invoices.size(), 9u);
        // The price comes from the catalogue's first treatment, or from a built-in 3500 cents
        // without one. With two lines per invoice the totals are 5600 or 7000 cents.
        const qint64 line = c.catalogue ? 2800 : 3500;
        // Numbered as the program numbers an issued invoice: the backend's month and the practice's
        // counter, from 1 on.
        const QString month =
            StandIn::instance().psql(u"SELECT to_char(now() AT TIME ZONE app.local_time_zone(), 'YYMM')"_qs).trimmed();
        // Advances just for numbered invoices, because the increment sits in the branch that
        // drafts do not take. The nine invoices get 1, 2, none, 3, 4, none, 5, 6, none, so a draft
        // that used up a number would shift all later ones and fail.
        int counter = 0;
        for (std::size_t i = 0; i < invoices.size(); ++i) {
            const auto& inv = invoices[i];
            EXPECT_EQ(inv.status, (std::array<QString, 3>{u"paid"_qs, u"issued"_qs, u"draft"_qs})[i % 3]);
            EXPECT_EQ(inv.payerType, c.payerType);
            EXPECT_EQ(inv.totalCents, 2 * line);
            EXPECT_FALSE(DemoDataSeeder::isCompletedIndex(position.at(inv.patientId)));
            EXPECT_EQ(inv.prescriptionId, prescriptionOf.at(inv.patientId).id);
            EXPECT_EQ(inv.publicInvoiceNumber, i % 3 == 2 ? std::nullopt
                                                          : std::optional(u"R"_qs + month + u'-' + QString::number(++counter)));
        }
        const auto receipts = h.remote<BankTransaction>("bank_transaction");
        ASSERT_EQ(receipts.size(), 3u);
        for (std::size_t k = 0; k < receipts.size(); ++k) {
            // The paid invoices are those at indexes 0, 3 and 6, one for each receipt in order.
            const auto& inv = invoices[3 * k];
            EXPECT_EQ(receipts[k].matchedInvoiceId, inv.id);
            // The amount is in euros as a double. Exact comparison works because 5600 and 7000
            // cents are whole euros, 56 and 70.
            EXPECT_EQ(receipts[k].amount, double(inv.totalCents) / 100);
            EXPECT_EQ(receipts[k].purpose, u"Rechnung "_qs + *inv.publicInvoiceNumber);
            // Payment comes six days after creation but not in the future. The formula gives 6 and
            // 18 days ago for the second and third receipt, from invoices 12 and 24 days old. The
            // first would fall after today and is held at today.
            EXPECT_EQ(receipts[k].bookingDate.toLocal().date(), kToday.addDays(k == 0 ? 0 : -12 * int(k) + 6));
        }
        const auto lines = h.remote<InvoiceItem>("invoice_item");
        for (const auto& l : lines) {
            EXPECT_EQ(l.unitPriceCents, line);
            EXPECT_EQ(l.description, c.catalogue ? u"Krankengymnastik"_qs : u"Krankengymnastik (KG)"_qs);
        }

        const auto waitlist = h.remote<WaitlistEntry>("waitlist_entries");
        ASSERT_EQ(waitlist.size(), 3u);
        // The waitlist starts from the end of the patients, here the last one, position 49.
        EXPECT_EQ(waitlist[0].patientId, *patients[49].id);
        EXPECT_EQ(waitlist[0].urgency, u"high"_qs);
        EXPECT_EQ(waitlist[2].availabilityText, u"Freitags ab 14 Uhr, sonst flexibel"_qs);
        EXPECT_EQ(waitlist[1].preferredTherapistId, therapists[1].id);

        const auto signatures = h.remote<PatientSignature>("patient_signature");
        // The first signatures belong to position 1, so the patient at position 0 is left without
        // a consent at the start of the list.
        EXPECT_EQ(signatures[0].patientId, *patients[1].id);
        EXPECT_EQ(signatures[0].documentVersion, u"da-Praxis Sonnenhof"_qs);
        EXPECT_EQ(signatures[1].documentType, u"einwilligung"_qs);

        // Again on the same cache, and from a new device's cache: nothing is added.
        EXPECT_TRUE(h.seed());
        EXPECT_EQ(h.counts(), counts);
        // The emptied cache makes the seeder find existing records at the backend. If it looked
        // only into the cache, this run would create everything again.
        h.local = std::make_unique<DatabaseFixture>();
        EXPECT_TRUE(h.seed());
        EXPECT_EQ(h.counts(), counts);
        // The counts at the backend did not change, so these appointments came into the new cache
        // by reading and not by writing.
        EXPECT_EQ(await(h.local->db->appointmentDao().getAll()).size(), 72u + 6 * series);
    }
}

// The stand-in's positions of the demo's postal codes: none, or those scripts/run stores. Removed again at
// the end (other tests store positions of their own).
struct DemoPostcodes {
    // The distinct postal codes of the sample addresses and of the practice. The constructor fills
    // the list before its first clear(), which builds its statement from it.
    QStringList zips;
    explicit DemoPostcodes(bool stored) {
        for (const auto& a : demo::kAddresses)
            if (!zips.contains(a.zip.toString())) zips << a.zip.toString();
        if (!zips.contains(demo::kPracticeZip.toString())) zips << demo::kPracticeZip.toString();
        // Needed for both cases: without stored positions the table must have none of these codes,
        // and with them each code must have exactly one row.
        clear();
        if (!stored) return;
        QFile file(QStringLiteral(HALVEX_SOURCE_DIR "/scripts/demo_plz_geocache.sql"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        StandIn::instance().psql(QString::fromUtf8(file.readAll()));
    }
    ~DemoPostcodes() { clear(); }
    void clear() {
        // The separator closes one quote and opens the next, so codes a and b become 'a', 'b'
        // between the outer quotes. The list has at least the practice's code, and other postal
        // codes stay untouched.
        StandIn::instance().psql(u"DELETE FROM public.plz_geocache WHERE zip IN ('"_qs + zips.join(u"', '"_qs) + u"')"_qs);
    }
};

// Runs once with the positions stored and once without. The second run shows that a patient is
// still created when his or her postal code has no position, just without a location.
TEST(DemoDataSeederITest, PatientsLiveNearTheirPostcodesWhoseStoredPositionsIncludeThePractices) {
    ScopedFixedClock clock(fixedNow());
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "positions stored" : "no positions");
        // Has to come before seed(), which works out the home locations from the positions present
        // at that time.
        DemoPostcodes postcodes(stored);
        SeedHarness h;
        h.seed();

        // The postal codes' positions as the statistics map reads the practice's: one row per code.
        std::map<QString, GeoPosition> position;
        for (const QString& zip : postcodes.zips) {
            const Json rows =
                await(h.reader->from(u"plz_geocache"_qs).select(u"latitude,longitude"_qs).eq(u"zip"_qs, zip.toStdString()).rows());
            // Stops the test on a wrong number of rows, because the next line reads the first one.
            ASSERT_EQ(rows.size(), stored ? 1u : 0u) << zip.toStdString();
            if (stored) position[zip] = {rows[0]["latitude"].get<double>(), rows[0]["longitude"].get<double>()};
        }
        const QString practiceZip = Office::fromJson(h.office()).zip.value_or(QString());
        EXPECT_EQ(practiceZip, demo::kPracticeZip.toString());
        if (stored) {
            // Freiburg im Breisgau.
            EXPECT_NEAR(position.at(practiceZip).lat, 47.99, 0.02);
            EXPECT_NEAR(position.at(practiceZip).lon, 7.85, 0.02);
        }

        // Every patient a few hundred metres from his or her postal code's position, in 30 places (three
        // per postal code); without positions, none has a location.
        const auto patients = h.remote<Patient>("patient");
        ASSERT_EQ(patients.size(), 50u);
        std::set<QString> places;
        for (const auto& p : patients) {
            SCOPED_TRACE(p.lastName.toStdString());
            const auto at = p.parseLocation();
            if (!stored) {
                EXPECT_FALSE(p.location);
                continue;
            }
            ASSERT_TRUE(at);
            const GeoPosition home = position.at(p.zip.value_or(QString()));
            // A degree of latitude is about 111.2 km. A degree of longitude shrinks with the
            // cosine of the latitude, at 47.99 degrees to about 74.4 km. The distance is thus in
            // kilometres, and the limit of 0.7 means 700 metres.
            const double north = (at->lat - home.lat) * 111.2;
            const double east = (at->lon - home.lon) * 111.2 * std::cos(home.lat * std::numbers::pi / 180);
            EXPECT_LT(std::hypot(north, east), 0.7) << p.location->toStdString();
            places.insert(*p.location);
        }
        // Ten postal codes with three places each. The 50 patients share them, and patients in the
        // same place have the same location text, so the set counts places and not patients.
        if (stored) EXPECT_EQ(places.size(), 30u);
    }
}

// Each block fails one request in a new practice and checks what is logged, what is still written
// and whether the run ends normally. A guarded step makes seed() return false; an unguarded one
// makes it throw.
TEST(DemoDataSeederITest, GuardedStepsAreLoggedAndSkippedUnguardedOnesStopTheRun) {
    ScopedFixedClock clock(fixedNow());
    Catalogue catalogue(true);
    // Fails just the request numbered which among those with this method and path, counted from 1;
    // earlier and later ones go through. The counter is shared by pointer, so copies of the
    // interceptor keep one count. Throwing before the request is sent means the backend sees
    // nothing of it.
    auto failOn = [](SeedHarness& h, QByteArray method, QString path, int which = 1) {
        auto seen = std::make_shared<int>(0);
        h.device->setSendInterceptor([=](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.method == method && r.path == path && ++*seen == which)
                throw BackendException::network(u"offline"_qs);
            co_return;
        });
    };
    {
        SCOPED_TRACE("patients");
        SeedHarness h;
        failOn(h, "POST", u"/rest/v1/patient"_qs);
        DemoDataSeeder::setDemoJustSeeded(false);
        DebugLogCapture log;
        EXPECT_FALSE(h.seed());
        EXPECT_TRUE(log.contains(u"⚠️ Demo-Patienten nicht angelegt: offline"_qs));
        // The run reached its last action although the patients are missing; the failure shows in
        // the return value, not in this flag.
        EXPECT_TRUE(DemoDataSeeder::demoJustSeeded());
        const auto counts = h.counts();
        EXPECT_EQ(counts.at("therapist"), 2u);
        // These steps build on the patients and so have nothing to write, while the therapists,
        // seeded before, stay.
        for (const char* t : {"patient", "prescription", "appointment", "invoice", "waitlist_entries", "pain_areas"})
            EXPECT_EQ(counts.at(t), 0u) << t;
    }
    {
        SCOPED_TRACE("first block of appointments");
        SeedHarness h;
        failOn(h, "POST", u"/rest/v1/appointment"_qs);
        DebugLogCapture log;
        EXPECT_FALSE(h.seed());
        EXPECT_TRUE(log.contains(u"⚠️ Demo-Termine (Block ab 0) nicht angelegt: offline"_qs));
        // 72 - 52 = 20 are missing, which is one block. The later blocks do not depend on the
        // first and are still written.
        EXPECT_TRUE(log.contains(u"✅ Demo-Daten: 52 von 72 Terminen angelegt."_qs));
        EXPECT_EQ(h.remoteCount("appointment"), 52u + 12u);  // the statutory series come in blocks of their own
        EXPECT_EQ(h.remoteCount("invoice"), 9u);
        EXPECT_EQ(h.remoteCount("waitlist_entries"), 3u);
    }
    {
        SCOPED_TRACE("lines of the second invoice, and the bank receipts");
        SeedHarness h;
        // Two working-hour plans, then the lines of each invoice.
        h.device->setSendInterceptor([seen = std::make_shared<int>(0)](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.method == "POST" && r.path == u"/rest/v1/bank_transaction")
                throw BackendException::network(u"offline"_qs);
            // The counter moves for this path alone. Calls 1 and 2 save the therapists' working
            // hours and call 3 the first invoice's lines, so call 4 is the second invoice.
            if (r.method == "POST" && r.path.startsWith(u"/rest/v1/rpc/save_child_rows") && ++*seen == 4)
                throw BackendException::network(u"offline"_qs);
            co_return;
        });
        DebugLogCapture log;
        EXPECT_FALSE(h.seed());
        EXPECT_TRUE(log.contains(u"⚠️ Demo-Kontoeingänge nicht angelegt: offline"_qs));
        EXPECT_EQ(h.remoteCount("bank_transaction"), 0u);
        // A failed replace reports false inside the write path; the next invoice still gets its lines.
        EXPECT_EQ(h.remoteCount("invoice_item"), 16u);
    }
    {
        SCOPED_TRACE("the insurers' import");
        SeedHarness h;
        failOn(h, "POST", u"/rest/v1/rpc/import_health_insurers"_qs);
        DemoDataSeeder::setDemoJustSeeded(false);
        DebugLogCapture log;
        EXPECT_FALSE(h.seed());
        EXPECT_TRUE(log.contains(u"⚠️ Demo-Kostenträger nicht angelegt: offline"_qs));
        EXPECT_TRUE(DemoDataSeeder::demoJustSeeded());
        // The tariffs still come; the statutory series need their insurer and are left out.
        EXPECT_EQ(h.remoteCount("health_insurer"), 0u);
        EXPECT_EQ(h.remoteCount("gkv_tariff"), 3u);
        // With the two statutory series there would be 52.
        EXPECT_EQ(h.remoteCount("prescription"), 50u);
    }
    {
        SCOPED_TRACE("the catalogue read is not guarded");
        SeedHarness h;
        failOn(h, "GET", u"/rest/v1/default_treatment"_qs);
        DemoDataSeeder::setDemoJustSeeded(false);
        // The error leaves seed() before its last action, which is why the flag stays false.
        EXPECT_THROW(h.seed(), BackendException);
        EXPECT_FALSE(DemoDataSeeder::demoJustSeeded());
        // The practice step before it stays written; nothing after it.
        EXPECT_EQ(h.office()["appointment_slot_length"], 30);
        EXPECT_EQ(h.remoteCount("therapist"), 0u);
    }
    {
        SCOPED_TRACE("no practice stored");
        const QString email = uniqueEmail(u"ohne"_qs);
        createAccount(email, kPassword);
        auto stranger = signedIn(email);
        DatabaseFixture local;
        DemoDataSeeder::setDemoJustSeeded(false);
        // An account without a practice has no practice id to work with, so the run fails before
        // any step.
        EXPECT_THROW(await(seedDemoPractice(*stranger, *local.db)), std::runtime_error);
        EXPECT_FALSE(DemoDataSeeder::demoJustSeeded());
    }
}

// A run that ends part way (the program closed, the gateway gone: from one request on, nothing reaches the
// backend) leaves a half-filled practice; the next run, from a new cache as halvex-demo-seed starts, adds
// exactly what is missing, within each step that writes in parts too.
TEST(DemoDataSeederITest, ARunCutShortIsCompletedByTheNext) {
    ScopedFixedClock clock(fixedNow());
    Catalogue catalogue(true);
    // The counts cannot show an invoice that exists but was left with the wrong status or without
    // its number. This list of states in order of creation can.
    const auto invoiceStates = [](SeedHarness& h) {
        std::vector<std::pair<QString, bool>> states;  // status, numbered
        for (const auto& inv : h.remote<Invoice>("invoice")) states.emplace_back(inv.status, bool(inv.publicInvoiceNumber));
        return states;
    };
    // An uninterrupted run is the reference, so the expected values need no second set of figures
    // here.
    SeedHarness whole;
    ASSERT_TRUE(whole.seed());
    const auto expected = whole.counts();
    const auto expectedInvoices = invoiceStates(whole);
    // 72 + 12: confirms that the catalogue brought the statutory series, on which the last three
    // cuts rely.
    ASSERT_EQ(expected.at("appointment"), 84u);

    struct Cut {
        const char* name;
        QByteArray method;
        QString path;  // ending in '*': a prefix
        int which;     // the request to that path from which on none arrives
    };
    // The numbers follow the order of the seeder's requests. Appointments go in blocks of 20, so
    // 72 take four requests and the fifth belongs to the first statutory series. Drafts ask for no
    // number, so the third request for one is for the fourth invoice. Saving child rows starts
    // with two working-hour plans, so the fourth call is the second invoice.
    const std::vector<Cut> cuts = {
        {"second therapist", "POST", u"/rest/v1/therapist"_qs, 2},
        {"sixth complaint", "POST", u"/rest/v1/pain_areas"_qs, 6},
        {"second block of appointments", "POST", u"/rest/v1/appointment"_qs, 2},
        {"lines of the second invoice", "POST", u"/rest/v1/rpc/save_child_rows*"_qs, 4},
        {"status of the first invoice", "PATCH", u"/rest/v1/invoice"_qs, 1},
        {"number of the fourth invoice", "POST", u"/rest/v1/rpc/assign_public_invoice_number"_qs, 3},
        {"bank receipts", "POST", u"/rest/v1/bank_transaction"_qs, 1},
        {"sessions of the first statutory series", "POST", u"/rest/v1/appointment"_qs, 5},
        {"treatments of the first series' sessions", "POST", u"/rest/v1/appointment_treatment"_qs, 1},
        {"prescription of the second series", "POST", u"/rest/v1/prescription"_qs, 3},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.name);
        SeedHarness h;
        // Shared with the interceptor so that the test can check afterwards that the cut took
        // place.
        auto cut = std::make_shared<bool>(false);
        h.device->setSendInterceptor(
            [cut, seen = std::make_shared<int>(0), c](const HttpRequest& r) -> QCoro::Task<void> {
                const bool path = c.path.endsWith(u'*') ? r.path.startsWith(c.path.chopped(1)) : r.path == c.path;
                // Once the cut is set, the first condition makes every later request fail,
                // whatever its method or path. That is the difference from failOn above, where the
                // run gets its connection back after one error.
                if (*cut || (r.method == c.method && path && ++*seen == c.which)) {
                    *cut = true;
                    throw BackendException::network(u"offline"_qs);
                }
                co_return;
            });
        bool complete = true;
        // A cut may end either way: guarded steps log their errors and the run returns false,
        // while an unguarded read throws. Both count as incomplete.
        try {
            complete = h.seed();
        } catch (const std::exception&) {
            complete = false;
        }
        // Fails if the numbered request was not reached, for instance after a change in the order
        // or size of the seeder's requests. The numbers in cuts then have to be adapted.
        EXPECT_TRUE(*cut);
        EXPECT_FALSE(complete);  // a run cut short does not count as finished
        EXPECT_NE(h.counts(), expected);

        // Without this the device would stay offline, since the cut remains set.
        h.device->setSendInterceptor({});
        // The half-filled cache is dropped, so the second run has to learn from the backend what
        // is already there.
        h.local = std::make_unique<DatabaseFixture>();
        EXPECT_TRUE(h.seed());
        EXPECT_EQ(h.counts(), expected);
        EXPECT_EQ(invoiceStates(h), expectedInvoices);
        // Every session and invoice line once, the statutory series ready to bill.
        std::set<std::tuple<qint64, qint64, qint64>> slots;
        // A repeated session of the same patient, therapist and start collapses in the set. The
        // equal count alone could hide one session written twice and another left out.
        for (const auto& a : h.remote<Appointment>("appointment")) slots.insert({a.patientId, a.therapistId, a.start.micros()});
        EXPECT_EQ(slots.size(), expected.at("appointment"));
        // Checks the links as well: sessions left without their treatments by the cut would change
        // the count or price of a position.
        expectTwoSeriesReadyToBill(*h.local->db, h.remote<Patient>("patient"));
    }
}

}  // namespace
}  // namespace halvex
