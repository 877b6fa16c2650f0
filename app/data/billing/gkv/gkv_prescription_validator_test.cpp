/*
 * Tests the prescription checks by starting from a complete record and spoiling one thing at a
 * time, so that each issue code can be tied to a single cause. Separate tests cover the 28-day
 * limit on the start of treatment and the full list of errors, with order and wording, for an
 * empty record.
 */
#include "data/billing/gkv/gkv_prescription_validator.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

Timestamp local(int y, int m, int d, int hh = 9, int mm = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(hh, mm));
}

// A record that passes every check; treatment starts 10 days after the prescription date. Tests
// change their own copy.
GkvPrescriptionCheckData complete() {
    return {.hasInsurer = true,
            .doctorBsnr = u"123456789"_qs,
            .doctorLanr = u"987654321"_qs,
            .icd10Code = u"M54.5"_qs,
            .indicationKey = u"WS1"_qs,
            .prescriptionDate = local(2025, 3, 3),
            .numberOfAppointments = 6,
            .allPositionsNumbered = true,
            .firstTreatmentDate = local(2025, 3, 13)};
}

// Reduces issues to their codes in order, so a comparison also catches extra or misplaced ones.
QStringList codes(const std::vector<GkvValidationIssue>& issues) {
    QStringList out;
    for (const auto& i : issues) out << i.code;
    return out;
}

TEST(GkvPrescriptionValidatorTest, CompleteDataHasNoIssues) {
    const auto issues = GkvPrescriptionValidator::validate(complete());
    EXPECT_TRUE(issues.empty());
    EXPECT_TRUE(isReadyForBilling(issues));
}

// Despite the name, some rows expect no issue: they hold the permitted variants next to the
// failing ones.
TEST(GkvPrescriptionValidatorTest, EachCheckFailsAlone) {
    struct Case {
        const char* name;
        std::function<void(GkvPrescriptionCheckData&)> change;
        QStringList codes;
    };
    // Each row changes the complete record and lists the codes that must result. Either diagnosis
    // field alone is enough. From 3 March to 1 April is 29 days, one over the limit, while a start
    // on 1 January lies 61 days before the date and raises nothing.
    const std::vector<Case> cases = {
        {"no insurer", [](auto& d) { d.hasInsurer = false; }, {u"insurer"_qs}},
        {"blank BSNR", [](auto& d) { d.doctorBsnr = u""_qs; }, {u"doctor_bsnr"_qs}},
        {"LANR of three blanks", [](auto& d) { d.doctorLanr = u"   "_qs; }, {u"doctor_lanr"_qs}},
        {"indication key alone", [](auto& d) { d.icd10Code.reset(); }, {}},
        {"ICD-10 alone", [](auto& d) { d.indicationKey = u" "_qs; }, {}},
        {"neither diagnosis",
         [](auto& d) {
             d.icd10Code.reset();
             // A tab counts as blank too, as trimming removes any white space.
             d.indicationKey = u"\t"_qs;
         },
         {u"diagnosis"_qs}},
        {"no date", [](auto& d) { d.prescriptionDate.reset(); }, {u"date"_qs}},
        {"zero appointments", [](auto& d) { d.numberOfAppointments = 0; }, {u"number_of_appointments"_qs}},
        {"no appointment number", [](auto& d) { d.numberOfAppointments.reset(); }, {u"number_of_appointments"_qs}},
        {"unnumbered position", [](auto& d) { d.allPositionsNumbered = false; }, {u"position_number"_qs}},
        {"start 29 days later", [](auto& d) { d.firstTreatmentDate = local(2025, 4, 1); }, {u"treatment_start"_qs}},
        {"start before the date", [](auto& d) { d.firstTreatmentDate = local(2025, 1, 1); }, {}},
        {"no first treatment", [](auto& d) { d.firstTreatmentDate.reset(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record per row, so that changes do not add up.
        auto d = complete();
        c.change(d);
        EXPECT_EQ(codes(GkvPrescriptionValidator::validate(d)), c.codes);
    }
}

TEST(GkvPrescriptionValidatorTest, TreatmentStartCountsCalendarDays) {
    auto d = complete();
    d.prescriptionDate = local(2025, 1, 1, 23, 30);
    d.firstTreatmentDate = local(2025, 1, 29, 8, 0);  // 27 days and 8.5 hours, but 28 calendar days
    EXPECT_TRUE(GkvPrescriptionValidator::validate(d).empty());
    // 29 calendar days, the first count that warns.
    d.firstTreatmentDate = local(2025, 1, 30, 8, 0);
    const auto issues = GkvPrescriptionValidator::validate(d);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0],
              (GkvValidationIssue{GkvIssueSeverity::warning, u"treatment_start"_qs,
                                  u"Behandlungsbeginn liegt mehr als 28 Tage nach dem Verordnungsdatum."_qs}));
    EXPECT_TRUE(isReadyForBilling(issues));  // a warning does not block
    // Across the change to summer time the count stays in calendar days.
    d.prescriptionDate = local(2025, 3, 1, 0, 30);
    // From 00:30 to 23:30 is nearly 29 full days, but the dates are 28 apart, so there is still no
    // warning.
    d.firstTreatmentDate = local(2025, 3, 29, 23, 30);
    EXPECT_TRUE(GkvPrescriptionValidator::validate(d).empty());
}

TEST(GkvPrescriptionValidatorTest, EmptyDataGivesSevenErrorsInOrder) {
    // The defaults of the check data fail all the checks for required data; the start check is
    // skipped because both dates are absent.
    const auto issues = GkvPrescriptionValidator::validate({});
    const std::vector<std::pair<QString, QString>> expected = {
        {u"insurer"_qs, u"Kein Kostenträger (Krankenkasse mit IK) verknüpft."_qs},
        {u"doctor_bsnr"_qs, u"Betriebsstättennummer (BSNR) des Arztes fehlt."_qs},
        {u"doctor_lanr"_qs, u"Arztnummer (LANR) fehlt."_qs},
        {u"diagnosis"_qs, u"ICD-10-Code oder Indikationsschlüssel (Diagnosegruppe) fehlt."_qs},
        {u"date"_qs, u"Verordnungsdatum fehlt."_qs},
        {u"number_of_appointments"_qs, u"Anzahl der Behandlungen fehlt."_qs},
        {u"position_number"_qs, u"Mindestens einer Heilmittelposition fehlt die Positionsnummer."_qs},
    };
    // Must abort on a mismatch, since the loop indexes both lists by the same position.
    ASSERT_EQ(issues.size(), expected.size());
    for (std::size_t i = 0; i < issues.size(); ++i) {
        EXPECT_EQ(issues[i].severity, GkvIssueSeverity::error);
        EXPECT_EQ(issues[i].code, expected[i].first);
        EXPECT_EQ(issues[i].message, expected[i].second);
    }
    EXPECT_FALSE(isReadyForBilling(issues));
    // Without a prescription date there is never a start warning.
    GkvPrescriptionCheckData late;
    // Only the first treatment is set, so there is nothing to count the days from.
    late.firstTreatmentDate = local(2030, 1, 1);
    EXPECT_FALSE(codes(GkvPrescriptionValidator::validate(late)).contains(u"treatment_start"_qs));
}

}  // namespace
}  // namespace halvex
