/*
 * Decides which form data a prescription must have for billing and which of it is missing. The
 * prescription is first reduced to a PrescriptionCompletenessInput, from which an ordered list of
 * check results is built. The count of missing items, the incomplete flag and the pill all derive
 * from that one list, so a new check reaches them together. Orphans are sorted out before the list
 * is built, in the counting function.
 */
#include "data/services/prescriptions/prescription_completeness.h"

#include "data/entities/enums/prescription_enums.h"

#include <algorithm>

namespace halvex {

namespace {

// Absent, empty and blank texts are treated alike.
bool filled(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

}  // namespace

// Texts are copied as they are and judged later by the checks; only the scan, the category and the
// co-payment status are reduced to yes or no here. The two latter count as present whatever their
// text.
PrescriptionCompletenessInput PrescriptionCompletenessInput::fromPrescription(const Prescription& p, bool gkvEnabled) {
    PrescriptionCompletenessInput in{
        .hasScan = filled(p.scanImageUrl) || filled(p.scanImagePath),
        .date = p.date,
        .numberOfAppointments = p.numberOfAppointments,
        .birthDate = p.birthDate,
        .insuranceType = insuranceTypeFromDbValue(p.insuredType),
        .insuranceCompany = p.insuranceCompany,
        .diagnosis = p.diagnosis,
        .firstName = p.firstName,
        .lastName = p.lastName,
        .patientStreet = p.patientStreet,
        .patientHouseNumber = p.patientHouseNumber,
        .patientZipCode = p.patientZipCode,
        .patientCity = p.patientCity,
        .doctor = p.doctor,
        .officePhone = p.officePhone,
        .officeStreet = p.officeStreet,
        .officeHouseNumber = p.officeHouseNumber,
        .officeZipCode = p.officeZipCode,
        .officeCity = p.officeCity,
        .doctorBsnr = p.doctorBsnr,
        .doctorLanr = p.doctorLanr,
        .icd10Code = p.icd10Code,
        .indicationKey = p.indicationKey,
        .hasPrescriptionCategory = p.prescriptionCategory.has_value(),
        .hasCoPaymentStatus = p.coPaymentStatus.has_value(),
    };
    // With the flag off, isGkv keeps its default of false and the statutory checks are left out,
    // even for a statutory form.
    if (gkvEnabled) {
        const auto form = prescriptionFormTypeFromDbValue(p.formType);
        // A readable form decides alone: a private form with insurance type law gives no statutory
        // checks. The insurance type is asked only when the form is absent or unreadable.
        in.isGkv = form ? isStatutoryForm(*form) : in.insuranceType == InsuranceType::law;
    }
    return in;
}

// A check that does not apply is left out instead of being reported as filled, so the length of
// the result varies. The order of the add calls is the order of the results and follows the enum.
std::vector<PrescriptionCheckResult> prescriptionCompletenessChecks(const PrescriptionCompletenessInput& in) {
    using F = PrescriptionRequiredField;
    std::vector<PrescriptionCheckResult> out;
    const auto add = [&](F field, bool ok) { out.push_back({field, ok}); };
    add(F::scan, in.hasScan);
    add(F::date, in.date.has_value());
    // Absent, zero and negative numbers all count as missing.
    add(F::numberOfAppointments, in.numberOfAppointments.value_or(0) > 0);
    add(F::insuranceType, in.insuranceType.has_value());
    // Self payers and prescriptions without a known insurance type are not asked for a company; in
    // the latter case the insurance type itself is already reported as missing.
    if (in.insuranceType == InsuranceType::private_ || in.insuranceType == InsuranceType::law)
        add(F::insuranceCompany, filled(in.insuranceCompany));
    add(F::diagnosis, filled(in.diagnosis));
    add(F::patientName, filled(in.firstName) && filled(in.lastName));
    add(F::birthDate, in.birthDate.has_value());
    // An address is one item: one missing part or all four count as a single gap.
    add(F::patientAddress, filled(in.patientStreet) && filled(in.patientHouseNumber) && filled(in.patientZipCode) &&
                               filled(in.patientCity));
    add(F::doctor, filled(in.doctor));
    add(F::doctorPhone, filled(in.officePhone));
    add(F::doctorAddress,
        filled(in.officeStreet) && filled(in.officeHouseNumber) && filled(in.officeZipCode) && filled(in.officeCity));
    if (in.isGkv) {
        add(F::gkvPrescriptionCategory, in.hasPrescriptionCategory);
        add(F::gkvCoPayment, in.hasCoPaymentStatus);
        add(F::gkvBsnr, filled(in.doctorBsnr));
        add(F::gkvLanr, filled(in.doctorLanr));
        // Either of the two is enough.
        add(F::gkvIcd10, filled(in.icd10Code) || filled(in.indicationKey));
    }
    return out;
}

int prescriptionMissingFieldCount(const Prescription& p, bool gkvEnabled) {
    // Returning here also keeps isPrescriptionIncomplete and showsIncompletePill false for
    // orphans, as both go through this count.
    if (p.isOrphan()) return 0;
    const auto checks = prescriptionCompletenessChecks(PrescriptionCompletenessInput::fromPrescription(p, gkvEnabled));
    return int(std::count_if(checks.begin(), checks.end(), [](const PrescriptionCheckResult& r) { return !r.filled; }));
}

bool isPrescriptionIncomplete(const Prescription& p, bool gkvEnabled) {
    return prescriptionMissingFieldCount(p, gkvEnabled) > 0;
}

bool showsIncompletePill(const Prescription& p, bool gkvEnabled, std::optional<PrescriptionStatus> status) {
    // An absent status equals neither value, so the decision then rests on billingClosedAt and the
    // checks.
    if (status == PrescriptionStatus::settled || status == PrescriptionStatus::closed || p.billingClosedAt)
        return false;
    return isPrescriptionIncomplete(p, gkvEnabled);
}

}  // namespace halvex
