// What the prescription detail view model derives from its state: the sections shown, completeness,
// billing and cancellation offers, the statuses, and the values the status pill, bar and badges read.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/clock.h"
#include "data/billing/invoice_rules.h"
#include "data/services/prescriptions/prescription_completeness.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/patient_diff.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_form_text.h"

#include <algorithm>

namespace halvex {

namespace {

using prescription_detail::parseInt;

}  // namespace

// ---- Derived values

bool PrescriptionDetailViewModel::showGkvSection() const {
    // The switch for the whole section comes first and beats both form and insurance.
    if (!gkvEnabled) return false;
    // A chosen form type decides alone: with a form that is not statutory the section stays hidden
    // even if the insurance type is law. The insurance type only counts while no form type is set.
    if (state().formType) return isStatutoryForm(*state().formType);
    return state().insuranceType == InsuranceType::law;
}

bool PrescriptionDetailViewModel::hasPrescriptionImage() const {
    // A scan that is still waiting to be saved counts as an image here, but not in hasSavedScan.
    if (pendingScanImage) return true;
    return hasSavedScan();
}

bool PrescriptionDetailViewModel::hasSavedScan() const {
    if (!state().prescription) return false;
    const Prescription& r = state().prescription->prescription;
    // Either the URL or the path is enough, and one made only of whitespace counts as absent.
    if (r.scanImageUrl && !r.scanImageUrl->trimmed().isEmpty()) return true;
    return r.scanImagePath && !r.scanImagePath->trimmed().isEmpty();
}

PrescriptionCompletenessInput PrescriptionDetailViewModel::completenessInput() const {
    const auto& s = state();
    // Reads the text as it stands in the form, unsaved edits included. The optional always holds a
    // value, so an empty field arrives as an empty string and not as nullopt.
    const auto text = [](const TextController& c) { return std::optional<QString>(c.text()); };
    // Designated initializers have to follow the order in which the struct declares its fields, so
    // a new field must be put in its matching place.
    return PrescriptionCompletenessInput{
        .hasScan = hasPrescriptionImage(),
        .date = s.date,
        .numberOfAppointments = parseInt(numberOfAppointmentsController.text()),
        .birthDate = s.birthDate,
        .insuranceType = s.insuranceType,
        .insuranceCompany = text(insuranceCompanyController),
        .diagnosis = text(diagnosisController),
        .firstName = text(firstNameController),
        .lastName = text(lastNameController),
        .patientStreet = text(patientStreetController),
        .patientHouseNumber = text(patientHouseNumberController),
        .patientZipCode = text(patientZipCodeController),
        .patientCity = text(patientCityController),
        .doctor = text(doctorController),
        .officePhone = text(officePhoneController),
        .officeStreet = text(officeStreetController),
        .officeHouseNumber = text(officeHouseNumberController),
        .officeZipCode = text(officeZipCodeController),
        .officeCity = text(officeCityController),
        .doctorBsnr = text(doctorBsnrController),
        .doctorLanr = text(doctorLanrController),
        .icd10Code = text(icd10CodeController),
        .indicationKey = text(indicationKeyController),
        .hasPrescriptionCategory = gkvPrescriptionCategory.has_value(),
        .hasCoPaymentStatus = gkvCoPaymentStatus.has_value(),
        .isGkv = showGkvSection(),
    };
}

std::vector<PrescriptionRequiredField> PrescriptionDetailViewModel::missingRequiredFields() const {
    // Keeps the order of the checks, so the fields come out in the same sequence as
    // prescriptionCompletenessChecks returns them.
    std::vector<PrescriptionRequiredField> out;
    for (const PrescriptionCheckResult& r : prescriptionCompletenessChecks(completenessInput()))
        if (!r.filled) out.push_back(r.field);
    return out;
}

std::vector<AppointmentType> PrescriptionDetailViewModel::availableTherapyTypes() const {
    std::vector<AppointmentType> out = offeredTherapyTypes;
    const auto current = state().therapyType;
    // A therapy type already chosen stays in the list even if it is no longer among the offered
    // ones, otherwise the current value would have no entry. It is appended at the end, and only
    // if not already there.
    if (current && std::find(out.begin(), out.end(), *current) == out.end()) out.push_back(*current);
    return out;
}

std::vector<PrescriptionWithDetails> PrescriptionDetailViewModel::otherPatientPrescriptions() const {
    // Empty while the open prescription has no id. Nothing is then left out as being the open one,
    // and only deleted and orphaned prescriptions are dropped.
    const std::optional<qint64> openId = state().prescription ? state().prescription->prescription.id : std::nullopt;
    std::vector<PrescriptionWithDetails> out;
    for (const PrescriptionWithDetails& p : patientPrescriptions)
        if (!p.prescription.deleted && !p.prescription.isOrphan() && (!openId || p.prescription.id != openId))
            out.push_back(p);
    // Stands in for a missing date, so that undated prescriptions sort behind those dated later
    // than 1900.
    const Timestamp missing = Timestamp::localMidnight(QDate(1900, 1, 1));
    // Newest first. The stable sort leaves prescriptions of the same date, and the undated ones
    // among themselves, in the order of patientPrescriptions.
    std::stable_sort(out.begin(), out.end(), [&](const PrescriptionWithDetails& a, const PrescriptionWithDetails& b) {
        return a.prescription.date.value_or(missing) > b.prescription.date.value_or(missing);
    });
    return out;
}

bool PrescriptionDetailViewModel::hasPrintableAppointments() const {
    // Cancelled appointments can be printed too, so a prescription with nothing but cancelled ones
    // still qualifies.
    return !state().appointments.empty() || !state().canceledAppointments.empty();
}

bool PrescriptionDetailViewModel::canMarkAsBillable() const {
    if (!state().prescription || state().prescription->prescription.manuallyBillable || isBilled) return false;
    const auto& list = state().appointments;
    if (list.empty()) return false;
    const Timestamp now = Clock::now();
    // A single appointment that has not ended blocks the offer. The comparison is strict, so one
    // ending at this very moment still blocks.
    for (const auto& a : list)
        if (!(a.appointment.end < now)) return false;
    // The offer is for prescriptions that would not count as complete by number: with 10
    // prescribed and 8 created it is made, with 10 of 10 it is not. A missing count becomes 0 and
    // is offered as soon as all appointments are over.
    const qint64 prescribed = state().prescription->prescription.numberOfAppointments.value_or(0);
    return prescribed < 1 || prescribed > qint64(list.size());
}

std::vector<AppointmentWithDetails> PrescriptionDetailViewModel::futureCancelableAppointments() const {
    // Once billed, nothing may be cancelled any more. The empty result also switches off the
    // cancelable flag in pageInput.
    if (isBilled) return {};
    std::vector<AppointmentWithDetails> out;
    const Timestamp now = Clock::now();
    // The start decides here, while canMarkAsBillable looks at the end. An appointment under way
    // can thus no longer be cancelled, yet still holds back the billing offer.
    for (const auto& a : state().appointments)
        if (!a.appointment.wasCanceled() && a.appointment.start > now) out.push_back(a);
    return out;
}

std::optional<PrescriptionStatus> PrescriptionDetailViewModel::lifecycleStatus() const {
    if (!state().prescription) return std::nullopt;
    const PrescriptionWithDetails* mine = state().prescription.get();
    // Prefers the entry with the same id from the patient's list, so the status is resolved with
    // the row that is part of that list. Without an id or a match, the copy in the state is used.
    // The pointer refers into one of the two and is only good within this call.
    for (const auto& p : patientPrescriptions)
        if (p.prescription.id && p.prescription.id == mine->prescription.id) {
            mine = &p;
            break;
        }
    return resolvePrescriptionStatus(patientPrescriptions, allInvoices, *mine);
}

std::optional<InvoiceStatusInfo> PrescriptionDetailViewModel::invoiceStatusInfo() const {
    if (!primaryInvoice) return std::nullopt;
    // A paid invoice settles the status before amounts, reminders or dunnings are looked at.
    if (hasPaidInvoice) return InvoiceStatusInfo{u"Abgerechnet"_qs, kPrescriptionGreen, prescription_icons::paid};
    namespace pi = prescription_icons;
    // The pill is recognised by its label text. If a label changes in invoiceStatusPillFor but not
    // here, the comparisons below miss it and the status falls through to "Warten auf
    // Geldeingang".
    const auto pill = invoiceStatusPillFor(assignedCents, dunningAfterDays, lastDunningSentAt, *primaryInvoice, reminderSent);
    const QString label = pill ? pill->label : QString();
    if (label == u"Überzahlt") return InvoiceStatusInfo{label, kPrescriptionRed, pi::overpaid};
    // Reading the pill is possible here because the label is only non-empty when there is one.
    if (label == u"Teilzahlung") return InvoiceStatusInfo{label, pill->color, pi::partial};
    if (label == u"Überfällig") return InvoiceStatusInfo{label, kPrescriptionRed, pi::overdue};
    if (label == u"Mahnung gesendet") return InvoiceStatusInfo{label, kPrescriptionTeal, pi::dunning};
    if (label == u"Erinnerung gesendet") return InvoiceStatusInfo{label, kPrescriptionTeal, pi::reminder};
    if (label == u"Entwurf") return InvoiceStatusInfo{label, kPrescriptionTeal, pi::draft};
    // Also reached when there is no pill at all, since the label is then empty.
    return InvoiceStatusInfo{u"Warten auf Geldeingang"_qs, kPrescriptionTeal, pi::pending};
}

// ---- Page rules

PrescriptionPageInput PrescriptionDetailViewModel::pageInput(bool bookingFallback) const {
    PrescriptionPageInput in;
    const auto& s = state();
    in.stored = s.stored();
    // The stored flag is tested first because the prescription is dereferenced right after it.
    in.orphan = in.stored && s.prescription->prescription.isOrphan();
    in.editing = s.prescriptionEditMode;
    in.activeTab = m_activeTab;
    in.billable = canMarkAsBillable();
    in.cancelable = !futureCancelableAppointments().empty();
    in.printable = hasPrintableAppointments();
    in.hasSavedScan = hasSavedScan();
    // For a prescription that is not stored the flag keeps its default. Otherwise it is set by the
    // manual mark or once the prescribed appointments have ended.
    if (in.stored)
        in.showsBillable = s.prescription->prescription.manuallyBillable ||
                           allPrescribedAppointmentsEnded(s.prescription->prescription.numberOfAppointments,
                                                          s.appointments, Clock::now());
    in.invoiceStatus = invoiceStatusInfo();
    // Tests whether an id is present, not its value.
    in.invoiceHasId = primaryInvoice && primaryInvoice->id;
    in.openAppointmentsReminded = openAppointmentsReminded;
    in.lifecycleStatus = lifecycleStatus();
    in.isPrintingAppointments = isPrintingAppointments;
    in.isDownloadingInvoice = isDownloadingInvoice;
    in.isSaving = isSaving;
    in.bookingFallback = bookingFallback;
    return in;
}

int PrescriptionDetailViewModel::appointmentIssueCount() const {
    PrescriptionBadgeInput in;
    const auto& s = state();
    in.stored = s.stored();
    if (!in.stored) return 0;
    const Prescription& r = s.prescription->prescription;
    in.orphan = r.isOrphan();
    in.manuallyBillable = r.manuallyBillable;
    in.numberOfAppointments = r.numberOfAppointments;
    // Only the list of active appointments is handed over; the separate list of cancelled ones
    // does not enter the count.
    for (const auto& a : s.appointments) in.appointments.push_back(a.appointment);
    return prescriptionAppointmentIssueCount(in, Clock::now());
}

int PrescriptionDetailViewModel::overviewBadgeCount() const {
    const auto& s = state();
    // Has to come before the next lines, which dereference both the prescription and the patient.
    if (!s.stored()) return 0;
    const Prescription& r = s.prescription->prescription;
    const int diffs = patientDiffCount(s.patient->patient, r);
    // Missing fields are counted on the prescription held in the state, not on the text in the
    // form as in completenessInput, so typing alone does not change that part. The three counts
    // are added up: 2 missing fields, 1 difference and 3 appointment issues show as 6.
    return prescriptionMissingFieldCount(r, gkvEnabled) + diffs + appointmentIssueCount();
}

std::vector<Therapist> PrescriptionDetailViewModel::distinctTherapists() const {
    // Both lists are passed, so a therapist whose appointments were all cancelled is taken into
    // account as well.
    return distinctPrescriptionTherapists(state().appointments, state().canceledAppointments);
}

void PrescriptionDetailViewModel::setActiveTab(int index) {
    // Selecting the tab that is already active ends here, so listeners are not notified without a
    // change.
    if (index == m_activeTab) return;
    m_activeTab = index;
    notify();
}

}  // namespace halvex
