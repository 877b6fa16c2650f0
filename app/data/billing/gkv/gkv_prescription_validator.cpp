/*
 * Checks the data of one statutory prescription before billing. validate runs every check without
 * stopping at the first failure, so the user sees all problems at once, and isReadyForBilling then
 * decides from the severities alone.
 */
#include "data/billing/gkv/gkv_prescription_validator.h"

#include <algorithm>

namespace halvex {

namespace {

// The calendar day of a date-time in its own zone, as midnight UTC; whole days between two of them.
qint64 calendarDaysBetween(const Timestamp& from, const Timestamp& to) { return from.date().daysTo(to.date()); }

}  // namespace

std::vector<GkvValidationIssue> GkvPrescriptionValidator::validate(const GkvPrescriptionCheckData& d) {
    std::vector<GkvValidationIssue> out;
    const auto error = [&](const char16_t* code, const char16_t* message) {
        out.push_back({GkvIssueSeverity::error, QString::fromUtf16(code), QString::fromUtf16(message)});
    };
    // The order of these checks is the order of the issues in the result.
    if (!d.hasInsurer) error(u"insurer", u"Kein Kostenträger (Krankenkasse mit IK) verknüpft.");
    if (blank(d.doctorBsnr)) error(u"doctor_bsnr", u"Betriebsstättennummer (BSNR) des Arztes fehlt.");
    if (blank(d.doctorLanr)) error(u"doctor_lanr", u"Arztnummer (LANR) fehlt.");
    // One of the two is enough; the error needs both to be blank.
    if (blank(d.icd10Code) && blank(d.indicationKey))
        error(u"diagnosis", u"ICD-10-Code oder Indikationsschlüssel (Diagnosegruppe) fehlt.");
    if (!d.prescriptionDate) error(u"date", u"Verordnungsdatum fehlt.");
    // A missing number counts as 0 and fails the same check.
    if (d.numberOfAppointments.value_or(0) < 1) error(u"number_of_appointments", u"Anzahl der Behandlungen fehlt.");
    if (!d.allPositionsNumbered)
        error(u"position_number", u"Mindestens einer Heilmittelposition fehlt die Positionsnummer.");
    // Needs both dates; day 28 still passes, and a start before the prescription date gives a
    // negative count and no warning.
    if (d.prescriptionDate && d.firstTreatmentDate &&
        calendarDaysBetween(*d.prescriptionDate, *d.firstTreatmentDate) > 28)
        out.push_back({GkvIssueSeverity::warning, u"treatment_start"_qs,
                       u"Behandlungsbeginn liegt mehr als 28 Tage nach dem Verordnungsdatum."_qs});
    return out;
}

bool isReadyForBilling(const std::vector<GkvValidationIssue>& issues) {
    // An empty list is ready, and warnings do not count.
    return std::none_of(issues.begin(), issues.end(),
                        [](const GkvValidationIssue& i) { return i.severity == GkvIssueSeverity::error; });
}

}  // namespace halvex
