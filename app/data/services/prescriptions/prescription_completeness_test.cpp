/*
 * Checks which completeness items apply to a prescription, which of them are missing and when the
 * pill appears. The tests start from a fully filled private or statutory prescription, or from an
 * empty one, and change a few fields. Two helpers turn the check results into plain field lists,
 * so that a comparison covers the order as well as the content. The counting and yes/no functions
 * are held against the same expectations as the lists.
 */
#include "data/services/prescriptions/prescription_completeness.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using F = PrescriptionRequiredField;

Timestamp local(int y, int m, int d) { return Timestamp::localMidnight(QDate(y, m, d)); }

// Every item filled, private insurance, no statutory data.
Prescription complete() {
    // Only the fields the checks read matter here, besides the id. When a new item becomes
    // required, its field must be filled here too, or the tests that expect no gaps fail.
    Prescription p;
    p.id = 5;
    p.scanImageUrl = u"https://example.invalid/scan.jpg"_qs;
    p.date = local(2025, 3, 3);
    p.numberOfAppointments = 6;
    p.insuredType = u"private"_qs;
    p.insuranceCompany = u"Allianz"_qs;
    p.diagnosis = u"Lumbalgie"_qs;
    p.firstName = u"Anna"_qs;
    p.lastName = u"Berg"_qs;
    p.birthDate = local(1980, 5, 1);
    p.patientStreet = u"Hauptstr."_qs;
    p.patientHouseNumber = u"1"_qs;
    p.patientZipCode = u"10115"_qs;
    p.patientCity = u"Berlin"_qs;
    p.doctor = u"Dr. Weiß"_qs;
    p.officePhone = u"030 123"_qs;
    p.officeStreet = u"Markt"_qs;
    p.officeHouseNumber = u"2"_qs;
    p.officeZipCode = u"10117"_qs;
    p.officeCity = u"Berlin"_qs;
    return p;
}

Prescription statutoryComplete() {
    Prescription p = complete();
    p.insuredType = u"law"_qs;
    // Insurance and form agree, so with statutory billing on this prescription gets the full list
    // of 17 items. The form type has to be set for cases that rely on it; the insurance type alone
    // would give the same list.
    p.formType = u"statutory"_qs;
    p.prescriptionCategory = u"initial"_qs;
    p.coPaymentStatus = u"liable"_qs;
    p.doctorBsnr = u"123456789"_qs;
    p.doctorLanr = u"987654321"_qs;
    // The indication key stays unset, so clearing the ICD-10 code is enough to open a gap.
    p.icd10Code = u"M54.5"_qs;
    return p;
}

// The items that apply, filled or not.
std::vector<F> fields(const Prescription& p, bool gkv) {
    std::vector<F> out;
    for (const auto& r : prescriptionCompletenessChecks(PrescriptionCompletenessInput::fromPrescription(p, gkv)))
        out.push_back(r.field);
    return out;
}

// The items that apply but are not filled, in the same order as in fields().
std::vector<F> missing(const Prescription& p, bool gkv) {
    std::vector<F> out;
    for (const auto& r : prescriptionCompletenessChecks(PrescriptionCompletenessInput::fromPrescription(p, gkv)))
        if (!r.filled) out.push_back(r.field);
    return out;
}

TEST(PrescriptionCompletenessTest, LabelsInOrder) {
    const QStringList labels = {u"Rezept-Scan"_qs,
                                u"Datum"_qs,
                                u"Anzahl Termine"_qs,
                                u"Versichert"_qs,
                                u"Versicherung"_qs,
                                u"Befund"_qs,
                                u"Name"_qs,
                                u"Geburtsdatum"_qs,
                                u"Adresse"_qs,
                                u"Hauptarzt"_qs,
                                u"Arzt-Telefon"_qs,
                                u"Praxisadresse"_qs,
                                u"Rezeptart"_qs,
                                u"Zuzahlung"_qs,
                                u"BSNR"_qs,
                                u"LANR"_qs,
                                u"ICD-10 / Indikation"_qs};
    // The table entries must stand in the order of the enum values, which count up from 0 without
    // gaps. An item inserted in only one of the two places, or in a different position, shows up
    // here.
    const auto members = enumMembers<F>();
    ASSERT_EQ(members.size(), std::size_t(labels.size()));
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(std::size_t(members[i]), i);
        EXPECT_EQ(label(members[i]), labels[qsizetype(i)]);
    }
}

TEST(PrescriptionCompletenessTest, ItemsDependOnInsuranceAndStatutoryForm) {
    // The 11 items asked of everyone, whatever the insurance or form.
    const std::vector<F> base = {F::scan,          F::date,           F::numberOfAppointments,
                                 F::insuranceType, F::diagnosis,      F::patientName,
                                 F::birthDate,     F::patientAddress, F::doctor,
                                 F::doctorPhone,   F::doctorAddress};
    std::vector<F> withCompany = base;
    // Position 4 is right behind insuranceType, which has index 3 in the base list. This makes 12
    // items.
    withCompany.insert(withCompany.begin() + 4, F::insuranceCompany);
    std::vector<F> statutory = withCompany;
    // The statutory items come at the end and bring the list to 17.
    for (F f : {F::gkvPrescriptionCategory, F::gkvCoPayment, F::gkvBsnr, F::gkvLanr, F::gkvIcd10})
        statutory.push_back(f);

    struct Case {
        const char* name;
        std::optional<QString> insured, form;
        bool gkv;
        std::vector<F> items;
    };
    // The two texts are read differently: the insurance type "Law" with a capital letter is
    // unknown, while the form " Statutory_Blanko " is recognised despite its blanks and capitals.
    // The form "kasse" is not recognised, so the insurance type decides in its place.
    const std::vector<Case> cases = {
        {"private", u"private"_qs, std::nullopt, true, withCompany},
        {"statutory insurance without statutory billing", u"law"_qs, u"statutory"_qs, false, withCompany},
        {"self payer", u"selfPayer"_qs, std::nullopt, true, base},
        {"no insurance type", std::nullopt, std::nullopt, true, base},
        {"unknown insurance text", u"Law"_qs, std::nullopt, true, base},
        {"private form decides over statutory insurance", u"law"_qs, u"private"_qs, true, withCompany},
        {"form absent: statutory insurance", u"law"_qs, std::nullopt, true, statutory},
        {"form unreadable: statutory insurance", u"law"_qs, u"kasse"_qs, true, statutory},
        {"blanko form whatever the insurance", u"selfPayer"_qs, u" Statutory_Blanko "_qs, true,
         [&] {
             // A self payer with a statutory form gets the 5 statutory items but no insurance
             // company: 11 + 5 = 16. The statutory list above cannot be used because it contains
             // the company.
             std::vector<F> v = base;
             for (F f : {F::gkvPrescriptionCategory, F::gkvCoPayment, F::gkvBsnr, F::gkvLanr, F::gkvIcd10})
                 v.push_back(f);
             return v;
         }()},
        {"dentist form", u"law"_qs, u"dentist"_qs, true, statutory},
        {"discharge form", u"law"_qs, u"discharge_management"_qs, true, statutory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The data stays complete in every case; only insurance type and form change, as these and
        // the billing flag decide which items are listed.
        Prescription p = statutoryComplete();
        p.insuredType = c.insured;
        p.formType = c.form;
        EXPECT_EQ(fields(p, c.gkv), c.items);
    }
}

TEST(PrescriptionCompletenessTest, MissingItems) {
    // Without statutory billing the private prescription needs none of the statutory data it
    // lacks.
    EXPECT_TRUE(missing(complete(), false).empty());
    EXPECT_TRUE(missing(statutoryComplete(), true).empty());
    EXPECT_FALSE(isPrescriptionIncomplete(statutoryComplete(), true));

    // Each change is applied to a fresh, complete statutory prescription, so the expected list
    // holds exactly the gaps that the change opens. An empty list means that the change must not
    // matter, as with a blank scan address when a scan path is there.
    struct Case {
        const char* name;
        std::function<void(Prescription&)> change;
        std::vector<F> missing;
    };
    const std::vector<Case> cases = {
        {"scan path only", [](auto& p) { p.scanImageUrl = u" "_qs, p.scanImagePath = u"a/b.jpg"_qs; }, {}},
        {"no scan", [](auto& p) { p.scanImageUrl = u"  "_qs; }, {F::scan}},
        {"zero appointments", [](auto& p) { p.numberOfAppointments = 0; }, {F::numberOfAppointments}},
        {"blank company", [](auto& p) { p.insuranceCompany = u"\t"_qs; }, {F::insuranceCompany}},
        {"one name part", [](auto& p) { p.lastName = u" "_qs; }, {F::patientName}},
        {"house number", [](auto& p) { p.patientHouseNumber.reset(); }, {F::patientAddress}},
        {"doctor's city", [](auto& p) { p.officeCity = u""_qs; }, {F::doctorAddress}},
        {"doctor's phone", [](auto& p) { p.officePhone.reset(); }, {F::doctorPhone}},
        {"indication key instead of ICD-10", [](auto& p) { p.icd10Code = u" "_qs, p.indicationKey = u"WS1"_qs; }, {}},
        {"neither ICD-10 nor indication key", [](auto& p) { p.icd10Code.reset(); }, {F::gkvIcd10}},
        {"statutory data",
         [](auto& p) {
             // Mixes absent, empty and blank values, which must all lead to a gap. The ICD-10 code
             // is left alone, so the fifth statutory item stays filled.
             p.prescriptionCategory.reset(), p.coPaymentStatus.reset(), p.doctorBsnr = u""_qs, p.doctorLanr = u" "_qs;
         },
         {F::gkvPrescriptionCategory, F::gkvCoPayment, F::gkvBsnr, F::gkvLanr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prescription p = statutoryComplete();
        c.change(p);
        // The list, the count and the yes/no answer must agree on the same prescription.
        EXPECT_EQ(missing(p, true), c.missing);
        EXPECT_EQ(prescriptionMissingFieldCount(p, true), int(c.missing.size()));
        EXPECT_EQ(isPrescriptionIncomplete(p, true), !c.missing.empty());
    }
}

TEST(PrescriptionCompletenessTest, EmptyStatutoryPrescriptionMissesSixteenOfSeventeen) {
    Prescription p;
    // The insurance type is the only item this fills: 17 − 1 = 16. It also brings in the statutory
    // items, since no form type is set.
    p.insuredType = u"law"_qs;
    const auto checks = prescriptionCompletenessChecks(PrescriptionCompletenessInput::fromPrescription(p, true));
    EXPECT_EQ(checks.size(), 17u);
    EXPECT_EQ(prescriptionMissingFieldCount(p, true), 16);
    EXPECT_EQ(missing(p, true).size(), 16u);
    // Texts of blanks count as missing; without statutory billing 11 of 12 are missing.
    p.diagnosis = u"   "_qs;
    // The insurance type is again the only filled item. If the blank diagnosis counted as text,
    // the result would be 10.
    EXPECT_EQ(prescriptionMissingFieldCount(p, false), 11);
}

TEST(PrescriptionCompletenessTest, OrphansAndTheIncompletePill) {
    Prescription orphan;
    // The type is recognised despite capitals and surrounding blanks. Everything else is empty, so
    // without the exemption for orphans nearly all items would be missing.
    orphan.type = u" ORPHAN "_qs;
    EXPECT_FALSE(isPrescriptionIncomplete(orphan, true));
    EXPECT_EQ(prescriptionMissingFieldCount(orphan, true), 0);
    EXPECT_FALSE(showsIncompletePill(orphan, true, std::nullopt));

    Prescription p = statutoryComplete();
    // One gap is enough for the pill. The same prescription is used with different statuses below,
    // so that only the status changes the answer.
    p.doctorLanr.reset();
    EXPECT_TRUE(showsIncompletePill(p, true, std::nullopt));
    EXPECT_TRUE(showsIncompletePill(p, true, PrescriptionStatus::billable));
    EXPECT_TRUE(showsIncompletePill(p, true, PrescriptionStatus::awaitingPayment));
    EXPECT_FALSE(showsIncompletePill(p, true, PrescriptionStatus::settled));
    EXPECT_FALSE(showsIncompletePill(p, true, PrescriptionStatus::closed));
    EXPECT_EQ(prescriptionMissingFieldCount(p, true), 1);  // still counted
    // The closing time hides the pill by itself: the status passed next is neither settled nor
    // closed, and the gap is still there.
    p.billingClosedAt = local(2025, 6, 1);
    EXPECT_FALSE(showsIncompletePill(p, true, PrescriptionStatus::current));
    // A complete prescription gets no pill, even when the status is missing.
    EXPECT_FALSE(showsIncompletePill(statutoryComplete(), true, std::nullopt));
}

}  // namespace
}  // namespace halvex
