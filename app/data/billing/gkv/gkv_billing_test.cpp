/*
 * Tests the billing rules on records held in memory and the billing file on prescriptions built by
 * hand. Practice bundles the records of one practice; a test changes its vectors and calls compute
 * or computeOne, which run the whole computation again on the current state. Tariff and insurer
 * lookup are also tested alone with tables of cases. The file tests start from contractRun
 * instead, so their amounts are set directly and do not depend on the computation.
 */
#include "data/billing/gkv/gkv_billing.h"

#include <QFile>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>

namespace halvex {
namespace {

// Local time, with midnight as the default, because the file prints dates in local time.
Timestamp local(int y, int m, int d, int hh = 0, int mm = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(hh, mm));
}

// Later than the appointments made here, and fixed so that the co-payment rules do not depend on
// the day the tests run.
const Timestamp kNow = local(2025, 4, 1, 12);

// A complete statutory prescription of patient 1 with ten treatments prescribed.
Prescription lawPrescription(qint64 id, qint64 prescribed = 10) {
    // Filled far enough that the validator finds nothing to report once the appointments are
    // there. Tests then change single fields, so an issue or a missing entry can be traced to that
    // change.
    return Prescription{.id = id,
                        .date = local(2025, 3, 1),
                        .patientId = 1,
                        .numberOfAppointments = prescribed,
                        .insuredType = u"law"_qs,
                        .doctorBsnr = u"123456700"_qs,
                        .doctorLanr = u"987654321"_qs,
                        .icd10Code = u"M54.5"_qs,
                        .coPaymentStatus = u"exempt"_qs};
}

// The records of one practice; `compute` runs the billing computation over them.
struct Practice {
    // Insurer id 5 leads to "AOK Nordost" directly. Tests that want the lookup by name have to
    // reset it first.
    std::vector<Patient> patients{Patient{.id = 1, .firstName = u"Jürgen"_qs, .lastName = u"Weiß"_qs, .insurerId = 5}};
    std::vector<HealthInsurer> insurers{HealthInsurer{.id = 5, .name = u"AOK Nordost"_qs, .ik = u"109519005"_qs},
                                        HealthInsurer{.id = 6, .name = u"techniker krankenkasse"_qs, .ik = u"101575519"_qs}};
    // The blanks around the first number are intended: positions are expected under "X0501", which
    // proves the trimming.
    std::vector<Treatment> treatments{Treatment{.id = 100, .name = u"Krankengymnastik"_qs, .priceCents = 2000,
                                                .positionNumber = u" X0501 "_qs},
                                      Treatment{.id = 101, .name = u"Wärmepackung"_qs, .priceCents = 700,
                                                .positionNumber = u"X1501"_qs}};
    // Empty by default, so the treatments' own prices of 2000 and 700 apply.
    std::vector<GkvTariff> tariffs;
    std::vector<Prescription> prescriptions;
    std::vector<Appointment> appointments;
    std::vector<AppointmentTreatment> links;
    std::unordered_set<qint64> excluded;

    // n appointments of the prescription from 3 March on, each carrying the treatments.
    void appointmentsFor(qint64 prescriptionId, int n, std::vector<qint64> treatmentIds = {100},
                         const QString& status = u"completed"_qs, bool nonBillable = false) {
        for (int i = 0; i < n; ++i) {
            // Ids go on from the current count, so repeated calls do not collide: the first
            // appointment is 1000, the next 1001. This needs appointments to be added but not
            // removed.
            const qint64 id = qint64(appointments.size()) + 1000;
            // One appointment a day at 9:00. Each call starts again on 3 March, so a second call
            // reuses the same days.
            const Timestamp start = local(2025, 3, 3 + i, 9);
            // 1800 seconds in microseconds, an appointment of half an hour.
            appointments.push_back(Appointment{.id = id, .patientId = 1, .prescriptionId = prescriptionId, .start = start,
                                               .end = start.addMicros(1800LL * 1000000), .status = status,
                                               .nonBillable = nonBillable});
            // The ids are not checked against the treatments, which lets a test link one that does
            // not exist.
            for (qint64 t : treatmentIds) links.push_back(AppointmentTreatment{.appointmentId = id, .treatmentId = t});
        }
    }
    std::vector<GkvBillablePrescription> compute() const {
        return GkvBilling::computeBillable(excluded, links, appointments, insurers, patients, prescriptions, tariffs,
                                           treatments, kNow);
    }
    // Returns a copy, since the computed list ends with the loop. An empty result means the
    // prescription is not listed.
    std::optional<GkvBillablePrescription> computeOne(qint64 id) const {
        for (const GkvBillablePrescription& b : compute())
            if (b.prescription.id == id) return b;
        return std::nullopt;
    }
};

// Keeps the order of the issues, so a test can compare the sequence as well as the content.
QStringList codesOf(const GkvBillablePrescription& b) {
    QStringList out;
    for (const GkvValidationIssue& i : b.issues) out << i.code;
    return out;
}

TEST(GkvBillingTest, WhichPrescriptionsAreListed) {
    struct Case {
        const char* name;
        // Changes a practice that already holds prescription 1 with ten treatments prescribed.
        std::function<void(Practice&)> setUp;
        bool listed;
        // Expected number of dates. It is left out where the prescription is not listed.
        qint64 dates = 0;
    };
    // Most refusals start from ten completed appointments and change one thing, so the count
    // cannot be the cause. The orphan type is written with blanks and a capital letter, and must
    // be recognised all the same.
    const std::vector<Case> cases = {
        {"nine of ten completed", [](Practice& p) { p.appointmentsFor(1, 9); }, false},
        {"ten of ten completed", [](Practice& p) { p.appointmentsFor(1, 10); }, true, 10},
        {"eleven completed add an eleventh date", [](Practice& p) { p.appointmentsFor(1, 11); }, true, 11},
        {"a non-billable one does not count",
         [](Practice& p) {
             // Ten appointments in total, of which nine count.
             p.appointmentsFor(1, 9);
             p.appointmentsFor(1, 1, {100}, u"completed"_qs, true);
         },
         false},
        {"no-shows and late cancellations do not count",
         [](Practice& p) {
             // 8 + 1 + 1 appointments reach the prescribed ten, but eight of them are completed.
             p.appointmentsFor(1, 8);
             p.appointmentsFor(1, 1, {100}, u"didNotShowUp"_qs);
             p.appointmentsFor(1, 1, {100}, u"canceledLate"_qs);
         },
         false},
        {"a deleted appointment does not count",
         [](Practice& p) {
             p.appointmentsFor(1, 10);
             p.appointments.back().deleted = true;
         },
         false},
        {"manually billable without appointments",
         [](Practice& p) { p.prescriptions[0].manuallyBillable = true; }, true, 0},
        {"private", [](Practice& p) { p.appointmentsFor(1, 10); p.prescriptions[0].insuredType = u"private"_qs; }, false},
        {"professional association",
         [](Practice& p) { p.appointmentsFor(1, 10); p.prescriptions[0].insuredType = u"professionalAssociation"_qs; },
         false},
        {"insured type missing", [](Practice& p) { p.appointmentsFor(1, 10); p.prescriptions[0].insuredType.reset(); }, false},
        {"excluded by a run", [](Practice& p) { p.appointmentsFor(1, 10); p.excluded.insert(1); }, false},
        {"orphan", [](Practice& p) { p.appointmentsFor(1, 10); p.prescriptions[0].type = u" Orphan "_qs; }, false},
        {"deleted", [](Practice& p) { p.appointmentsFor(1, 10); p.prescriptions[0].deleted = true; }, false},
        {"no number prescribed", [](Practice& p) { p.appointmentsFor(1, 3); p.prescriptions[0].numberOfAppointments.reset(); }, false},
    };
    for (const Case& c : cases) {
        // A new practice for each case, so that no change carries over to the next one.
        Practice p;
        p.prescriptions = {lawPrescription(1)};
        // Runs after the prescription is in place, because several cases write to
        // prescriptions[0].
        c.setUp(p);
        const auto found = p.computeOne(1);
        EXPECT_EQ(found.has_value(), c.listed) << c.name;
        // A failed EXPECT does not stop the test, so the value is checked again before it is read.
        if (found && c.listed) {
            EXPECT_EQ(found->treatmentCount(), c.dates) << c.name;
            // The issue about missing positions must appear exactly when there are no dates.
            EXPECT_EQ(codesOf(*found).contains(u"positions"_qs), c.dates == 0) << c.name;
        }
    }
    EXPECT_TRUE(Practice{}.compute().empty());
}

TEST(GkvBillingTest, PositionsTheirDatesAndPrices) {
    Practice p;
    p.prescriptions = {lawPrescription(1, 3)};
    // Has the same number as treatment 100 once that one is trimmed, but another id and price.
    p.treatments.push_back(Treatment{.id = 102, .name = u"KG am Gerät"_qs, .priceCents = 3000, .positionNumber = u"X0501"_qs});
    // This deleted treatment and the unknown id 999 are linked below as well; neither may produce
    // a position.
    p.treatments.push_back(Treatment{.id = 103, .name = u"Gelöscht"_qs, .priceCents = 1, .positionNumber = u"X0001"_qs,
                                     .deleted = true});
    // Added in reverse date order: the dates come out ascending.
    p.appointmentsFor(1, 3, {101, 100, 102, 103, 999});
    std::reverse(p.appointments.begin(), p.appointments.end());
    // Appointment 1000 is the one on 3 March, so treatment 101 gets the dates 3, 3, 4 and 5 March.
    p.links.push_back(AppointmentTreatment{.appointmentId = 1000, .treatmentId = 101});  // a repeated link
    // For X0501 the general price and the insurer's price compete. For X1501 no entry applies, so
    // the treatment's own 700 is expected.
    p.tariffs = {
        GkvTariff{.positionNumber = u"X0501"_qs, .priceCents = 2100},                                      // general
        GkvTariff{.positionNumber = u"X0501"_qs, .insurerIk = u"109519005"_qs, .priceCents = 2250},       // this insurer
        GkvTariff{.positionNumber = u"X1501"_qs, .insurerIk = u"101575519"_qs, .priceCents = 999},        // another insurer
        GkvTariff{.positionNumber = u"X1501"_qs, .priceCents = 1, .deleted = true},
    };
    const auto b = p.computeOne(1);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->positions.size(), 3u);
    // Two treatments sharing X0501 make two positions; both get the insurer's tariff.
    EXPECT_EQ(b->positions[0].positionNumber, u"X0501"_qs);
    EXPECT_EQ(b->positions[1].positionNumber, u"X0501"_qs);
    EXPECT_EQ(b->positions[0].unitPriceCents, 2250);
    EXPECT_EQ(b->positions[1].unitPriceCents, 2250);
    EXPECT_EQ(b->positions[2].positionNumber, u"X1501"_qs);
    EXPECT_EQ(b->positions[2].label, u"Wärmepackung"_qs);
    EXPECT_EQ(b->positions[2].unitPriceCents, 700);  // another insurer's tariff and a deleted one don't apply
    ASSERT_EQ(b->positions[2].dates.size(), 4u);     // the repeated link adds its date again
    EXPECT_TRUE(std::is_sorted(b->positions[2].dates.begin(), b->positions[2].dates.end()));
    EXPECT_EQ(b->positions[2].dates.front(), local(2025, 3, 3, 9));
    // 3 + 3 + 4 dates from three appointments, as each treatment counts for itself.
    EXPECT_EQ(b->treatmentCount(), 10);
    // 6750 + 6750 + 2800 = 16300 cents.
    EXPECT_EQ(b->totalCents(), 3 * 2250 + 3 * 2250 + 4 * 700);
    EXPECT_TRUE(b->isReady()) << codesOf(*b).join(u',').toStdString();

    // A treatment without number: its own price and the validator's error.
    p.treatments[1].positionNumber.reset();
    // Computed again after treatment 101 lost its number.
    const auto unnumbered = p.computeOne(1);
    ASSERT_TRUE(unnumbered);
    // An empty number sorts before "X0501", so this position moves from the last place to the
    // first.
    EXPECT_EQ(unnumbered->positions[0].positionNumber, QString());
    EXPECT_EQ(unnumbered->positions[0].treatmentId, p.treatments[1].id);
    EXPECT_EQ(unnumbered->positions[0].unitPriceCents, 700);
    EXPECT_TRUE(codesOf(*unnumbered).contains(u"position_number"_qs));
    EXPECT_FALSE(unnumbered->isReady());
}

TEST(GkvBillingTest, TariffPriceResolution) {
    const std::optional<QString> aok = u"109519005"_qs;
    // The order matters. An entry with an empty IK is general like one without any, and of the two
    // the later price, 2100, wins. The deleted 3200 follows the live 3100 and would replace it if
    // deleted entries counted.
    const std::vector<GkvTariff> tariffs = {
        GkvTariff{.positionNumber = u"X0501"_qs, .insurerIk = u""_qs, .priceCents = 2000},
        GkvTariff{.positionNumber = u"X0501"_qs, .priceCents = 2100},  // later general replaces earlier
        GkvTariff{.positionNumber = u"X1201"_qs, .insurerIk = aok, .priceCents = 3100},
        GkvTariff{.positionNumber = u"X1201"_qs, .insurerIk = aok, .priceCents = 3200, .deleted = true},
        GkvTariff{.positionNumber = u"x1201"_qs, .priceCents = 9999},  // the number compares exactly
    };
    struct Case {
        const char* name;
        std::optional<QString> ik;
        QString number;
        qint64 expected;
    };
    // 500 is the treatment's own price in the call below and appears in no tariff, so it shows
    // that the lookup fell back.
    const std::vector<Case> cases = {
        {"general tariff", aok, u"X0501"_qs, 2100},
        {"insurer tariff", aok, u"X1201"_qs, 3100},
        {"other insurer: treatment price", u"101575519"_qs, u"X1201"_qs, 500},
        {"no IK: general only", std::nullopt, u"X1201"_qs, 500},
        {"empty number: treatment price", aok, QString(), 500},
        {"unknown number", aok, u"X9999"_qs, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GkvBilling::resolveTariffPriceCents(500, c.ik, c.number, tariffs), c.expected) << c.name;
}

TEST(GkvBillingTest, InsurerResolution) {
    // The second name is stored with a leading blank. It has to match despite the blank and still
    // be returned with it.
    const std::vector<HealthInsurer> insurers = {
        HealthInsurer{.id = 5, .name = u"AOK Nordost"_qs, .ik = u"109519005"_qs},
        HealthInsurer{.id = 6, .name = u" techniker krankenkasse"_qs, .ik = u"101575519"_qs},
        HealthInsurer{.id = 7, .name = u"Alte Kasse"_qs, .ik = u"100000007"_qs, .deleted = true},
    };
    struct Case {
        const char* name;
        std::optional<qint64> insurerId;
        std::optional<QString> prescriptionText;
        std::optional<QString> patientText;
        // False passes no patient at all, which differs from a patient whose fields are empty.
        bool withPatient = true;
        QString expectedName;
        std::optional<QString> expectedIk;
    };
    // In the first case the prescription's text names another insurer, and the id must still win.
    // The deleted "Alte Kasse" comes back by name only because the text itself is kept, which is
    // why no IK is expected.
    const std::vector<Case> cases = {
        {"by the patient's insurer id", 5, u"Techniker Krankenkasse"_qs, {}, true, u"AOK Nordost"_qs, u"109519005"_qs},
        {"name ignoring case and blanks, stored name kept", {}, u"  TECHNIKER KRANKENKASSE"_qs, {}, true,
         u" techniker krankenkasse"_qs, u"101575519"_qs},
        {"stale id goes on to the name", 99, u"AOK Nordost"_qs, {}, true, u"AOK Nordost"_qs, u"109519005"_qs},
        {"id of a deleted insurer goes on to the name", 7, {}, u"aok nordost"_qs, true, u"AOK Nordost"_qs, u"109519005"_qs},
        {"blank prescription text, patient's text", {}, u"  "_qs, u"AOK Nordost"_qs, true, u"AOK Nordost"_qs, u"109519005"_qs},
        {"unmatched text kept trimmed", {}, u" BKK Muster "_qs, {}, true, u"BKK Muster"_qs, {}},
        {"a deleted insurer's name does not match", {}, u"Alte Kasse"_qs, {}, true, u"Alte Kasse"_qs, {}},
        {"nothing at all", {}, {}, {}, false, u"Ohne Kostenträger"_qs, {}},
    };
    for (const Case& c : cases) {
        std::optional<Patient> patient;
        if (c.withPatient) patient = Patient{.id = 1, .insuranceCompany = c.patientText, .insurerId = c.insurerId};
        const auto r =
            GkvBilling::resolveInsurer(insurers, patient, Prescription{.insuranceCompany = c.prescriptionText});
        EXPECT_EQ(r.name, c.expectedName) << c.name;
        EXPECT_EQ(r.ik, c.expectedIk) << c.name;
    }
}

TEST(GkvBillingTest, IssuesInOrderAndCoPaymentFigures) {
    Practice p;
    // Without the id the insurer comes from the text, so prescription 2 finds none and the other
    // two match by name.
    p.patients[0].insurerId.reset();
    // Flagged by hand because it has neither a prescribed number nor appointments and would not be
    // listed otherwise.
    Prescription bare{.id = 2, .patientId = 1, .insuredType = u"law"_qs, .manuallyBillable = true};
    Prescription liable = lawPrescription(3, 2);
    liable.coPaymentStatus = u"liable"_qs;
    liable.insuranceCompany = u"aok nordost"_qs;
    // Differs from the co-payment computed below, so that the amount due and the amount retained
    // cannot be confused.
    liable.coPaymentCollectedCents = 1234;
    // The same prescription with nothing collected yet. The new id keeps its appointments apart
    // from those of prescription 3.
    Prescription open = liable;
    open.id = 4;
    open.coPaymentCollectedCents.reset();
    p.prescriptions = {bare, liable, open};
    p.appointmentsFor(3, 2);
    p.appointmentsFor(4, 2);

    const auto b = p.computeOne(2);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->insurerName, u"Ohne Kostenträger"_qs);
    // The first five codes come from the validator, the last three from computeBillable, and the
    // sequence is part of the check.
    EXPECT_EQ(codesOf(*b), (QStringList{u"doctor_bsnr"_qs, u"doctor_lanr"_qs, u"diagnosis"_qs, u"date"_qs,
                                        u"number_of_appointments"_qs, u"insurer_ik"_qs, u"co_payment"_qs, u"positions"_qs}));
    EXPECT_EQ(b->coPaymentMark, std::nullopt);

    const auto paid = p.computeOne(3);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->insurerIk, u"109519005"_qs);
    // Two appointments at the treatment's own price of 2000.
    EXPECT_EQ(paid->totalCents(), 4000);
    // The amount due follows from the total, while the retained amount further down is the 1234
    // recorded on the prescription.
    EXPECT_EQ(paid->coPaymentCents, 1400);
    EXPECT_EQ(paid->coPaymentMark, 3);
    EXPECT_EQ(paid->retainedCoPaymentCents, 1234);
    EXPECT_TRUE(paid->issues.empty());

    const auto pending = p.computeOne(4);
    ASSERT_TRUE(pending);
    // An open co-payment is reported but does not block billing: the prescription is still ready,
    // though without a mark.
    EXPECT_EQ(codesOf(*pending), QStringList{u"co_payment_open"_qs});
    EXPECT_TRUE(pending->isReady());
    EXPECT_EQ(pending->coPaymentMark, std::nullopt);

    // Sorted by insurer name in code units: "AOK …" before "Ohne …".
    const auto all = p.compute();
    ASSERT_EQ(all.size(), 3u);
    // The prescription without an insurer was first in the input, so its last place comes from the
    // sorting.
    EXPECT_EQ(all.back().insurerName, u"Ohne Kostenträger"_qs);
    EXPECT_EQ(b->patientName(), u"Jürgen Weiß"_qs);
}

// Two prescriptions written by hand against the billing centre's format.
std::vector<GkvBillablePrescription> contractRun() {
    const auto at = [](int d) { return local(2025, 3, d, 9, 30); };
    // Covers cleaning in three places: a semicolon and line break in the doctor's number, a double
    // line break in one label and a semicolon in another. With three positions it also shows the
    // co-payment on the first line alone.
    GkvBillablePrescription a{
        .prescription = Prescription{.id = 57,
                                     .date = local(2025, 3, 1),
                                     .birthDate = local(1999, 1, 1),  // the patient's date wins
                                     .prescriptionCategory = u"follow_up"_qs,
                                     .doctorBsnr = u"123456700"_qs,
                                     .doctorLanr = u"98765;43\r\n21"_qs,
                                     .indicationKey = u"WS1a"_qs,
                                     .icd10Code = u"M54.5"_qs},
        .patient = Patient{.id = 1, .firstName = u"Jürgen"_qs, .lastName = u"Weiß"_qs, .birthDate = local(1960, 4, 2),
                           .insuranceNumber = u"A123456789"_qs},
        .insurerName = u"AOK Nordost"_qs,
        .insurerIk = u"109519005"_qs,
        .positions = {GkvBillingPosition{u"X0501"_qs, u"Krankengymnastik (KG)"_qs, {at(3), at(10)}, 2500},
                      GkvBillingPosition{u"X1201"_qs, u"Manuelle\r\n\r\nTherapie"_qs, {at(5)}, 3100},
                      GkvBillingPosition{u"X1501"_qs, u"Wärme; Heißluft"_qs, {at(3)}, 800}},
        .coPaymentCents = 1890,
        .coPaymentMark = 3,
        .retainedCoPaymentCents = 1890,
    };
    // Has no patient record, so name and birth date come from the prescription. The insurance
    // number, the insurer's IK and the mark stay empty.
    GkvBillablePrescription b{
        .prescription = Prescription{.id = 58, .firstName = u"Anna"_qs, .lastName = u"Schäfer"_qs,
                                     .birthDate = local(1990, 12, 24)},
        .insurerName = u"Ohne Kostenträger"_qs,
        .positions = {GkvBillingPosition{u"X0501"_qs, u"Krankengymnastik (KG)"_qs, {at(12)}, 2500}},
        .coPaymentCents = 1250,
    };
    // Has no positions, so it must leave no line in the file; its 777 cents would reveal one.
    GkvBillablePrescription none{.prescription = Prescription{.id = 59}, .insurerName = u"AOK Nordost"_qs,
                                 .coPaymentCents = 777, .coPaymentMark = 1};
    // The prescription without lines stands in the middle, so the one after it must still be
    // written.
    return {a, none, b};
}

TEST(GkvBillingCsvTest, BytesEqualTheHandWrittenFile) {
    // Read from the resources built into the test program, so the working directory does not
    // matter.
    QFile expected(u":/testdata/data/billing/gkv/testdata/gkv_abrechnung_expected.csv"_qs);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // Compares bytes and not text, so a changed line end, encoding or byte-order mark fails as
    // well.
    const QByteArray bytes = GkvBilling::exportCsvBytes(GkvBilling::buildExportCsv(contractRun(), u"123456789"_qs));
    EXPECT_EQ(bytes, expected.readAll());
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.endsWith("\r\n"));
    // 23 columns need 22 separators, in the header as in the data. A semicolon that escaped
    // cleaning would raise the count.
    for (const QString& line : GkvBilling::buildExportCsv(contractRun(), u"123456789"_qs).split(u"\r\n"_qs))
        EXPECT_EQ(line.count(u';'), 22) << line.toStdString();
}

TEST(GkvBillingCsvTest, PracticeIkEmptyOrCleanedAndHeaderAlone) {
    // Without prescriptions the header stands alone, with no line break after it.
    const QString header = GkvBilling::buildExportCsv({}, u"123456789"_qs);
    EXPECT_FALSE(header.contains(u'\n'));
    EXPECT_TRUE(header.startsWith(u"praxis_ik;kasse_ik;"_qs));
    EXPECT_EQ(header.count(u';'), 22);

    // An empty practice IK must leave an empty first column and not shift the others; the second
    // value contains both kinds of characters that get cleaned.
    for (const QString& ik : {QString(), u"12;34\r\n56"_qs}) {
        const QStringList lines = GkvBilling::buildExportCsv(contractRun(), ik).split(u"\r\n"_qs);
        // The header, three positions of the first prescription and one of the last.
        ASSERT_EQ(lines.size(), 5);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].count(u';'), 22) << lines[i].toStdString();
            // Section 0 is the first column. The semicolon became a comma, and the CR and LF
            // together one blank.
            EXPECT_EQ(lines[i].section(u';', 0, 0), ik.isEmpty() ? QString() : u"12,34 56"_qs)
                << lines[i].toStdString();
        }
    }
}

}  // namespace
}  // namespace halvex
