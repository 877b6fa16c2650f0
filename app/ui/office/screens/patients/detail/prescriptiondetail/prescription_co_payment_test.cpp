// The statutory co-payment the selected treatments come to, and the statutory sections drawn from the
// record.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_test_harness.h"

#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_gkv_sections.h"

#include <gtest/gtest.h>

namespace halvex::prescription_detail_test {
namespace {

// Runs one view model through a table of cases and compares the co-payment in cents. The expected
// values follow ten percent of the treatment total plus 1000 cents, capped at the total, and 0 for
// an exempt or under-age patient.
TEST(PrescriptionDetailViewModelTest, TheExpectedCoPaymentFollowsTariffsExemptionAndAge) {
    Harness h;
    auto vm = h.openStored();
    Treatment kg = treatment(11, u"Krankengymnastik");
    // The blanks around the position number belong to the test: the tariffs below carry X0501
    // without them, so reaching the 2500 in the first case needs a trimmed comparison.
    kg.priceCents = 2000, kg.positionNumber = u" X0501 "_qs;
    Treatment mld = treatment(14, u"Lymphdrainage");
    mld.priceCents = 4000, mld.positionNumber = u"X0201"_qs;
    const auto tariff = [](QString position, std::optional<QString> ik, qint64 cents) {
        GkvTariff t;
        t.positionNumber = std::move(position), t.insurerIk = std::move(ik), t.priceCents = cents;
        return t;
    };
    HealthInsurer barmer;
    barmer.name = u"Barmer"_qs, barmer.ik = u"104940005"_qs;
    vm->healthInsurers = {barmer};
    vm->gkvCoPaymentStatus = u"liable"_qs;
    struct Case {
        const char* name;
        std::vector<Treatment> treatments;
        // Units per treatment id; a treatment without an entry counts once, as treatment 14 does
        // in the first case.
        std::map<qint64, qint64> counts;
        std::vector<GkvTariff> tariffs;
        std::optional<QString> status;
        std::optional<QDate> birth;
        std::optional<qint64> expected;
    };
    // At the issue date of 2 March 2026 the minor is still 17, while the third birthday falls on
    // the issue date itself and already counts as 18.
    const QDate adult(1980, 5, 4), minor(2008, 6, 1), turns18OnIssue(2008, 3, 2);
    // A tariff with an ik belongs to that insurer, one without is the general tariff; X0501 has
    // both, so the table can show that the insurer's 2500 wins over 2200.
    const std::vector<GkvTariff> both{tariff(u"X0501"_qs, u"104940005"_qs, 2500), tariff(u"X0501"_qs, std::nullopt, 2200),
                                      tariff(u"X0201"_qs, std::nullopt, 4000)};
    // First case: 6 × 2500 + 1 × 4000 = 19000, ten percent is 1900, plus 1000 gives 2900. With the
    // general tariff, 6 × 2200 = 13200 gives 1320 + 1000 = 2320. For the cap, 50 + 1000 = 1050
    // exceeds the total of 500, so 500 is expected.
    const Case cases[] = {
        {"insurer tariff wins, 6 x 25 + 1 x 40", {kg, mld}, {{11, 6}}, both, u"liable"_qs, adult, 2900},
        {"general tariff without the insurer's", {kg}, {{11, 6}}, {tariff(u"X0501"_qs, std::nullopt, 2200)}, u"liable"_qs, adult, 2320},
        {"no tariff: own price, count 1 without entry", {kg}, {}, {}, u"liable"_qs, adult, 1200},
        {"the cap: at most the total", {mld}, {}, {tariff(u"X0201"_qs, std::nullopt, 500)}, u"liable"_qs, adult, 500},
        {"exempt status", {kg, mld}, {{11, 6}}, both, u"exempt"_qs, adult, 0},
        {"seventeen at the issue date", {kg}, {{11, 6}}, both, u"liable"_qs, minor, 0},
        {"eighteen on the issue date", {kg}, {{11, 6}}, both, u"liable"_qs, turns18OnIssue, 2500},
        {"nothing chosen", {}, {}, both, u"liable"_qs, adult, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatientWithDetails patient{.patient = patientRecord()};
        patient.patient.birthDate = c.birth ? std::optional(Timestamp::localMidnight(*c.birth)) : std::nullopt;
        Prescription row = vm->state().prescription->prescription;
        // Age is measured at the issue date, so the date is pinned here; otherwise the two cases
        // around the eighteenth birthday would depend on the stored row.
        row.issueDate = Timestamp::localMidnight(QDate(2026, 3, 2));
        vm->applyCoPaymentUpdate(row);
        vm->gkvTariffs = c.tariffs;
        vm->gkvCoPaymentStatus = c.status;
        vm->setState(vm->state().copyWith({.patient = std::make_shared<const PatientWithDetails>(patient),
                                           .selectedTreatments = c.treatments,
                                           .selectedTreatmentCounts = c.counts}));
        EXPECT_EQ(vm->expectedCoPaymentCents(), c.expected);
        // The section is shown for a liable patient while something (or nothing known) is due.
        EXPECT_EQ(vm->showCoPaymentCollection(), c.status == u"liable"_qs && c.expected != 0);
    }
    // The patient's own exemption counts as well.
    PatientWithDetails exempt{.patient = patientRecord()};
    exempt.patient.coPaymentExempt = true;
    // Tariffs and status are set back to a liable case, so that the flag on the patient alone
    // brings the amount to 0.
    vm->gkvTariffs = both;
    vm->gkvCoPaymentStatus = u"liable"_qs;
    vm->setState(vm->state().copyWith({.patient = std::make_shared<const PatientWithDetails>(exempt),
                                       .selectedTreatments = std::vector<Treatment>{kg}}));
    EXPECT_EQ(vm->expectedCoPaymentCents(), 0);
    EXPECT_FALSE(vm->showCoPaymentCollection());
}

// Builds one stored row whose texts carry stray blanks and lower case, then reads the section
// values at chosen moments by passing the time in.
TEST(PrescriptionDetailViewModelTest, TheStatutorySectionsShowWhatTheRecordHolds) {
    // The first number decides whether there is a label at all. A second number that is empty or
    // equal adds no range, and a second number alone gives an empty text.
    EXPECT_EQ(gkvFrequencyLabel(u" 2 "_qs, u""_qs), u"2×"_qs);
    EXPECT_EQ(gkvFrequencyLabel(u"1"_qs, u"2"_qs), u"1–2×"_qs);
    EXPECT_EQ(gkvFrequencyLabel(u"2"_qs, u"2"_qs), u"2×"_qs);
    EXPECT_EQ(gkvFrequencyLabel(u""_qs, u"3"_qs), QString());

    Harness h;
    Prescription row = storedRow(812);
    row.coPaymentStatus = u"liable"_qs;
    row.prescriptionCategory = u"follow_up"_qs;
    row.interruptionMark = u" k "_qs;
    row.coPaymentReceiptNumber = u"Z812-1"_qs;
    row.coPaymentReminderSentAt = Timestamp::localFromParts(QDate(2026, 10, 20), QTime(9, 0)).toUtc();
    row.coPaymentAttempts = uR"([{"date":"2026-10-27T00:00:00.000","note":" Telefonisch erinnert "},{"date":"2026-11-02T00:00:00.000","note":""}])"_qs;
    row.treatmentAbortedAt = Timestamp::localFromParts(QDate(2026, 11, 5), QTime(8, 0)).toUtc();
    row.abortReason = u" Patient verzogen "_qs;
    auto vm = h.openStored(row);
    const auto rowsOf = [](const QVariantMap& g) {
        QStringList out;
        for (const QVariant& v : g[u"coPaymentRows"_qs].toList())
            out << v.toMap()[u"label"_qs].toString() + u": "_qs + v.toMap()[u"value"_qs].toString();
        return out;
    };
    // The LL suffix keeps the product in 64 bits: 14 days are 1209600000000 microseconds, far
    // beyond a 32-bit int.
    const Timestamp day14 = row.coPaymentReminderSentAt->addMicros(14LL * 24 * 3600 * 1000000);
    QVariantMap g = gkvSectionValues(*vm, day14);
    EXPECT_EQ(g[u"categoryLabel"_qs], u"Folgeverordnung"_qs);
    EXPECT_EQ(g[u"interruptionMarkLabel"_qs], u"K — Krankheit"_qs);
    EXPECT_EQ(g[u"interruptionMark"_qs], u"K"_qs);
    EXPECT_EQ(g[u"coPaymentStatusLabel"_qs], u"Zuzahlungspflichtig"_qs);
    EXPECT_EQ(g[u"doctorNumberLabel"_qs], u"LANR (Arztnummer)"_qs);
    EXPECT_TRUE(g[u"showIcd10"_qs].toBool());
    // Across the end of daylight saving time the deadline is 14 calendar days later.
    EXPECT_EQ(rowsOf(g), (QStringList{u"Kassiert: Noch offen"_qs, u"Quittung: Z812-1"_qs,
                                      u"Zahlungsaufforderung: vom 20.10.2026 — Frist bis 03.11.2026"_qs,
                                      u"Einzugsversuch 1: 27.10.2026 — Telefonisch erinnert"_qs,
                                      u"Einzugsversuch 2: 02.11.2026"_qs}));
    EXPECT_EQ(g[u"reminderLabel"_qs], u"Aufforderung erneut drucken"_qs);
    EXPECT_TRUE(g[u"showAttempt"_qs].toBool());
    EXPECT_FALSE(g[u"showFailedForm"_qs].toBool()) << "not before 14 × 24 hours have passed";
    // One second past the 14 × 24 hours is enough to offer the form, while the exact moment above
    // is not.
    EXPECT_TRUE(gkvSectionValues(*vm, day14.addMicros(1000000))[u"showFailedForm"_qs].toBool());
    EXPECT_EQ(g[u"abortText"_qs], u"am 05.11.2026 — Patient verzogen"_qs);
    EXPECT_TRUE(g[u"showBackSide"_qs].toBool());

    // Collected: the amount with its date, no request buttons, the correction label.
    row.coPaymentCollectedCents = 2900;
    row.coPaymentCollectedAt = Timestamp::localFromParts(QDate(2026, 11, 6), QTime(10, 0)).toUtc();
    row.abortReason = std::nullopt;
    vm->applyCoPaymentUpdate(row);
    // This is the moment at which the failed form was offered before, so its absence now comes
    // from the collection and not from the time.
    g = gkvSectionValues(*vm, day14.addMicros(1000000));
    EXPECT_TRUE(rowsOf(g).contains(u"Kassiert: 29,00 € am 06.11.2026"_qs)) << rowsOf(g).join(u" | ").toStdString();
    EXPECT_EQ(g[u"collectLabel"_qs], u"Neu kassieren (Korrektur)"_qs);
    EXPECT_FALSE(g[u"showReminder"_qs].toBool());
    EXPECT_FALSE(g[u"showFailedForm"_qs].toBool());
    EXPECT_EQ(g[u"abortText"_qs], u"am 05.11.2026"_qs);

    // A dentist's form: the dentist number and no ICD-10 field.
    vm->setFormType(PrescriptionFormType::dentist);
    g = gkvSectionValues(*vm, day14);
    EXPECT_EQ(g[u"doctorNumberLabel"_qs], u"Zahnarztnummer"_qs);
    EXPECT_FALSE(g[u"showIcd10"_qs].toBool());
}

}  // namespace
}  // namespace halvex::prescription_detail_test
