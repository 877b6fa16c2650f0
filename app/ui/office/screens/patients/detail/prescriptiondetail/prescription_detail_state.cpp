/*
 * Makes changed copies of the prescription screen's state, compares two states and writes one out
 * as text. copyWith leaves its source untouched, and the view model passes the resulting copy to
 * announce. Equality relies on the local same overloads for the records inside the lists, toString
 * on the text overloads. All three operations go through the fields by hand, so a new field has to
 * be added to each: otherwise a copy cannot change it, a difference goes unnoticed or the text
 * lacks it.
 */
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_state.h"

#include <QStringList>

#include <algorithm>

namespace halvex {

namespace {

// Records have no equality of their own; these compare every field the screen shows or writes.
bool same(const Treatment& a, const Treatment& b) {
    // The id alone is not enough: a changed price or duration under the same id has to make two
    // treatments differ.
    return a.id == b.id && a.name == b.name && a.shortName == b.shortName && a.duration == b.duration &&
           a.officeId == b.officeId && a.withoutTherapist == b.withoutTherapist && a.durationPrivate == b.durationPrivate &&
           a.priceCents == b.priceCents && a.bgPriceCents == b.bgPriceCents && a.selfPayPriceCents == b.selfPayPriceCents &&
           a.positionNumber == b.positionNumber && a.initialConsultation == b.initialConsultation &&
           a.therapyType == b.therapyType && a.deleted == b.deleted;
}
bool same(const AccidentInsurer& a, const AccidentInsurer& b) {
    return a.id == b.id && a.officeId == b.officeId && a.name == b.name && a.ik == b.ik && a.street == b.street &&
           a.houseNumber == b.houseNumber && a.zip == b.zip && a.city == b.city && a.email == b.email &&
           a.deleted == b.deleted;
}
bool same(const Locality& a, const Locality& b) { return a.postalCode == b.postalCode && a.name == b.name; }
bool same(const Street& a, const Street& b) { return a.name == b.name; }
// Lets sameList handle plain strings such as the insurance suggestions as well as records.
bool same(const QString& a, const QString& b) { return a == b; }
bool same(const Appointment& a, const Appointment& b) {
    return a.id == b.id && a.patientId == b.patientId && a.therapistId == b.therapistId &&
           a.prescriptionId == b.prescriptionId && a.start == b.start && a.end == b.end && a.status == b.status &&
           a.type == b.type && a.statusReason == b.statusReason && a.note == b.note && a.report == b.report &&
           a.reportUpdatedAt == b.reportUpdatedAt && a.homeVisit == b.homeVisit && a.deleted == b.deleted;
}
// Of the therapist only id and names count; a change to other therapist data leaves two
// appointments equal. The treatments must agree in order as well as in content.
bool same(const AppointmentWithDetails& a, const AppointmentWithDetails& b) {
    // Comparing the sizes here is what allows the loop below to index both lists with the same i.
    if (!same(a.appointment, b.appointment) || a.therapist.id != b.therapist.id ||
        a.therapist.firstName != b.therapist.firstName || a.therapist.lastName != b.therapist.lastName ||
        a.treatments.size() != b.treatments.size())
        return false;
    for (std::size_t i = 0; i < a.treatments.size(); ++i)
        if (!same(a.treatments[i], b.treatments[i])) return false;
    return true;
}
// Lists of different length are unequal, and so are the same elements in another order. The same
// overloads must be declared above this template: one added further down in the unnamed namespace
// would not be found by the call inside it.
template <typename T>
bool sameList(const std::vector<T>& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const T& x, const T& y) { return same(x, y); });
}

template <typename T>
QString text(const std::optional<T>& v);
QString text(const Timestamp& t) { return t.toIsoString(); }
QString text(qint64 v) { return QString::number(v); }
QString text(const QString& v) { return v; }
QString text(InsuranceType v) { return u"InsuranceType."_qs + enumName(v); }
QString text(PrescriptionFormType v) { return u"PrescriptionFormType."_qs + enumName(v); }
QString text(AppointmentType v) { return u"AppointmentType."_qs + enumName(v); }
// Writes an empty optional as "null" and otherwise passes the value to its own overload, so an
// insurer id of 40 becomes "40". Those overloads have to be declared above this definition.
template <typename T>
QString text(const std::optional<T>& v) {
    return v ? text(*v) : u"null"_qs;
}
// f turns one element into text. An empty list gives "[]", two elements give "[a, b]".
template <typename T, typename F>
QString listText(const std::vector<T>& list, F f) {
    QStringList parts;
    for (const T& x : list) parts << f(x);
    return u'[' + parts.join(u", "_qs) + u']';
}
QString idText(const std::optional<qint64>& id) { return id ? QString::number(*id) : u"null"_qs; }

}  // namespace

// Plain optionals and wrapped changes behave differently. An absent optional keeps the field. A
// wrapped change also tells "not given" from "given as empty", so nullable fields such as the
// accident date can be cleared. The changes come by value so that the lists can be moved out of
// them.
PrescriptionDetailState PrescriptionDetailState::copyWith(PrescriptionDetailStateChanges c) const {
    PrescriptionDetailState s = *this;
    // An empty patient means no change, so a copy can replace the patient but never remove it.
    if (c.patient) s.patient = std::move(c.patient);
    // Unlike the patient, the prescription can be removed: a change given as empty becomes a null
    // pointer.
    if (c.prescription.given()) s.prescription = c.prescription.apply(prescription).value_or(nullptr);
    // The condition asks whether a value was given, not whether it is true; a given false
    // therefore does switch the mode off.
    if (c.prescriptionEditMode) s.prescriptionEditMode = *c.prescriptionEditMode;
    // apply receives the current value to fall back on, which is why these assignments need no
    // condition.
    s.date = c.date.apply(date);
    s.birthDate = c.birthDate.apply(birthDate);
    s.firstNameSuggestion = c.firstNameSuggestion.apply(firstNameSuggestion);
    s.insuranceType = c.insuranceType.apply(insuranceType);
    s.formType = c.formType.apply(formType);
    s.therapyType = c.therapyType.apply(therapyType);
    s.accidentDate = c.accidentDate.apply(accidentDate);
    s.accidentInsurerId = c.accidentInsurerId.apply(accidentInsurerId);
    if (c.accidentInsurers) s.accidentInsurers = std::move(*c.accidentInsurers);
    if (c.localitySuggestions) s.localitySuggestions = std::move(*c.localitySuggestions);
    if (c.streetSuggestions) s.streetSuggestions = std::move(*c.streetSuggestions);
    if (c.allTreatments) s.allTreatments = std::move(*c.allTreatments);
    // A given empty list clears the field. Selection and counts are changed separately and not
    // matched against each other here, so a caller that changes one has to supply a fitting other,
    // as resolveScannedTreatments does.
    if (c.selectedTreatments) s.selectedTreatments = std::move(*c.selectedTreatments);
    if (c.selectedTreatmentCounts) s.selectedTreatmentCounts = std::move(*c.selectedTreatmentCounts);
    if (c.appointments) s.appointments = std::move(*c.appointments);
    if (c.canceledAppointments) s.canceledAppointments = std::move(*c.canceledAppointments);
    if (c.insuranceSuggestions) s.insuranceSuggestions = std::move(*c.insuranceSuggestions);
    if (c.editWarning) s.editWarning = *c.editWarning;
    if (c.showScanCarryoverBanner) s.showScanCarryoverBanner = *c.showScanCarryoverBanner;
    return s;
}

// The prescription is compared as a pointer: a reloaded object with identical content makes the
// states unequal. The record lists are compared by content instead, so reloading an unchanged
// catalogue makes no difference.
bool operator==(const PrescriptionDetailState& a, const PrescriptionDetailState& b) {
    return a.patient == b.patient && a.prescription == b.prescription &&
           a.prescriptionEditMode == b.prescriptionEditMode && a.date == b.date && a.birthDate == b.birthDate &&
           a.firstNameSuggestion == b.firstNameSuggestion && a.insuranceType == b.insuranceType &&
           a.formType == b.formType && a.therapyType == b.therapyType && a.accidentDate == b.accidentDate &&
           a.accidentInsurerId == b.accidentInsurerId && sameList(a.accidentInsurers, b.accidentInsurers) &&
           sameList(a.localitySuggestions, b.localitySuggestions) && sameList(a.streetSuggestions, b.streetSuggestions) &&
           sameList(a.allTreatments, b.allTreatments) && sameList(a.selectedTreatments, b.selectedTreatments) &&
           a.selectedTreatmentCounts == b.selectedTreatmentCounts && sameList(a.appointments, b.appointments) &&
           sameList(a.canceledAppointments, b.canceledAppointments) &&
           sameList(a.insuranceSuggestions, b.insuranceSuggestions) && a.editWarning == b.editWarning &&
           a.showScanCarryoverBanner == b.showScanCarryoverBanner;
}

// Records are shortened to an id or a name. Unequal states can therefore give the same text, for
// instance when only the price of a treatment differs.
QString PrescriptionDetailState::toString() const {
    const auto treatmentText = [](const Treatment& t) { return u"Treatment("_qs + idText(t.id) + u", "_qs + t.name + u')'; };
    const auto appointmentText = [](const AppointmentWithDetails& a) {
        return u"AppointmentWithDetails("_qs + idText(a.appointment.id) + u')';
    };
    QStringList counts;
    // The map is ordered by treatment id, so the output does not depend on the order of selection:
    // 10 for id 11 and 1 for id 12 give "{11: 10, 12: 1}".
    for (const auto& [id, n] : selectedTreatmentCounts) counts << QString::number(id) + u": "_qs + QString::number(n);
    QStringList fields{
        u"patient: "_qs + (patient ? u"PatientWithDetails("_qs + idText(patient->patient.id) + u')' : u"null"_qs),
        u"prescription: "_qs +
            (prescription ? u"PrescriptionWithDetails("_qs + idText(prescription->prescription.id) + u')' : u"null"_qs),
        u"prescriptionEditMode: "_qs + (prescriptionEditMode ? u"true"_qs : u"false"_qs),
        u"date: "_qs + text(date),
        u"birthDate: "_qs + text(birthDate),
        u"firstNameSuggestion: "_qs + text(firstNameSuggestion),
        u"insuranceType: "_qs + text(insuranceType),
        u"formType: "_qs + text(formType),
        u"therapyType: "_qs + text(therapyType),
        u"accidentDate: "_qs + text(accidentDate),
        u"accidentInsurerId: "_qs + text(accidentInsurerId),
        u"accidentInsurers: "_qs + listText(accidentInsurers, [](const AccidentInsurer& i) { return i.name; }),
        u"localitySuggestions: "_qs +
            listText(localitySuggestions, [](const Locality& l) { return l.postalCode + u' ' + l.name; }),
        u"streetSuggestions: "_qs + listText(streetSuggestions, [](const Street& s) { return s.name; }),
        u"allTreatments: "_qs + listText(allTreatments, treatmentText),
        u"selectedTreatments: "_qs + listText(selectedTreatments, treatmentText),
        u"selectedTreatmentCounts: {"_qs + counts.join(u", "_qs) + u'}',
        u"appointments: "_qs + listText(appointments, appointmentText),
        u"canceledAppointments: "_qs + listText(canceledAppointments, appointmentText),
        u"insuranceSuggestions: "_qs + listText(insuranceSuggestions, [](const QString& s) { return s; }),
        u"editWarning: "_qs + (editWarning ? u"true"_qs : u"false"_qs),
        u"showScanCarryoverBanner: "_qs + (showScanCarryoverBanner ? u"true"_qs : u"false"_qs),
    };
    return u"PrescriptionDetailState("_qs + fields.join(u", "_qs) + u')';
}

}  // namespace halvex
