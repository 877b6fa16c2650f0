// The editing of the prescription form: edit mode, dates, insurance, form and therapy types, treatments,
// the name, address and insurer suggestions, the unsaved-changes test and leaving edit mode.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/debug_log.h"
#include "data/billing/treatment_rules.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_form_text.h"

#include <algorithm>
#include <set>

namespace halvex {

namespace {

// Fallback text of blockIfBilled for callers that pass no message of their own.
const QString kBilledEdit = u"Das Rezept wurde bereits abgerechnet – es kann nicht mehr geändert werden."_qs;

using prescription_detail::parseInt;

}  // namespace

// ---- Editing

bool PrescriptionDetailViewModel::blockIfBilled(const QString& message) {
    // True tells the caller to stop. The toast is already shown by then, so callers only return
    // and add no message.
    if (!isBilled) return false;
    toast().logInfo(context(), message.isEmpty() ? kBilledEdit : message);
    return true;
}

// The billed check comes first, so a refused edit leaves highlightMissing and the state as they
// were. The flag is overwritten on every successful entry, so a plain edit also clears a highlight
// left from an earlier one.
void PrescriptionDetailViewModel::editPrescription(bool highlight) {
    if (blockIfBilled()) return;
    highlightMissing = highlight;
    announce(state().copyWith({.prescriptionEditMode = true}));
    numberOfAppointmentsFocus.request();
}

// Like the other setters of this group, it returns the state read after the announcement, so the
// caller gets the new value and not the one it was called with.
PrescriptionDetailState PrescriptionDetailViewModel::updateDate(std::optional<Timestamp> date) {
    announce(state().copyWith({.date = date}));
    return state();
}

PrescriptionDetailState PrescriptionDetailViewModel::updateBirthDate(std::optional<Timestamp> date) {
    announce(state().copyWith({.birthDate = date}));
    return state();
}

PrescriptionDetailState PrescriptionDetailViewModel::updateAccidentDate(std::optional<Timestamp> date) {
    announce(state().copyWith({.accidentDate = date}));
    return state();
}

PrescriptionDetailState PrescriptionDetailViewModel::updateAccidentInsurer(std::optional<qint64> id) {
    announce(state().copyWith({.accidentInsurerId = id}));
    return state();
}

// The old type has to be read before the announcement replaces it, because
// applyDefaultAppointmentCount is given the type that was valid until now. Only a new prescription
// gets a default; a stored one keeps its number.
void PrescriptionDetailViewModel::updateInsuranceType(std::optional<InsuranceType> type) {
    const auto previous = state().insuranceType;
    announce(state().copyWith({.insuranceType = type}));
    debugLog(u"Insurance type changed to "_qs + (type ? enumName(*type) : u"null"_qs));
    if (!state().prescription) applyDefaultAppointmentCount(previous);
    // Runs after the announcement because it reads the insurance type from the state to choose the
    // lists.
    updateInsuranceSuggestions();
}

void PrescriptionDetailViewModel::setFormType(std::optional<PrescriptionFormType> type) {
    const auto previous = state().insuranceType;
    // Empty when no form type is given or when the form type implies no insurance. In both cases
    // the current insurance stays: selfPayer survives a change to the form type other, while
    // statutoryBlanko turns private_ into law.
    const auto implied = type ? defaultInsuranceType(*type) : std::nullopt;
    // Both fields go out in one announcement, so no listener sees the new form type beside the old
    // insurance type.
    announce(state().copyWith({.insuranceType = implied ? implied : previous, .formType = type}));
    if (!state().prescription) applyDefaultAppointmentCount(previous);
}

void PrescriptionDetailViewModel::setTherapyType(std::optional<AppointmentType> type) {
    if (type == state().therapyType) return;
    announce(state().copyWith({.therapyType = type}));
    // A missing type filters like physiotherapie, though the state itself keeps the empty value.
    const auto narrowed =
        treatmentsForTherapyType(state().selectedTreatments, type.value_or(AppointmentType::physiotherapie));
    // updateTreatments rebuilds the counts as well, so a treatment removed here also loses its
    // count.
    if (narrowed.size() != state().selectedTreatments.size()) updateTreatments(narrowed);
}

// Writes this one field to the stored prescription at once, independent of edit mode and of the
// form's save. Without a stored id or the entity service there is nothing to write to, and an
// unchanged value causes no write.
QCoro::Task<void> PrescriptionDetailViewModel::setFollowUp(bool value) {
    if (!state().prescription || !state().prescription->prescription.id || !m_deps.entities) co_return;
    const Prescription read = state().prescription->prescription;
    if (value == read.isFollowUp) co_return;
    // The guard, the toast reference and the context are taken before the co_await, because the
    // view model may be gone when the write returns.
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const bool ok = co_await m_deps.entities->updateFields<Prescription>(*read.id, Json{{"is_follow_up", value}});
    if (!ok) {
        // Uses only the locals from above, so a failed write is still reported after the view
        // model is gone. The state was not touched yet and keeps the old value.
        toasts->logError(where, u"Änderung konnte nicht gespeichert werden."_qs);
        co_return;
    }
    // From here on members are used again, so the guard must be asked first. The prescription is
    // tested again as well, since the state can change during the wait.
    if (!alive) co_return;
    if (!state().prescription) co_return;
    PrescriptionCopy change;
    change.isFollowUp = value;
    // The state shares its prescription as a const object, so the change goes into a new copy
    // instead of the existing one.
    auto next = std::make_shared<const PrescriptionWithDetails>(
        state().prescription->copyWith({.prescription = read.copyWith(change)}));
    announce(state().copyWith({.prescription = PrescriptionRef(next)}));
}

void PrescriptionDetailViewModel::updateTreatments(std::vector<Treatment> treatments) {
    // Text that is no number counts as 0 and ends up as one appointment per newly added treatment.
    const qint64 appointments = parseInt(numberOfAppointmentsController.text()).value_or(0);
    // Built from nothing on each call, so counts of deselected treatments disappear. A treatment
    // that is removed and added again starts from the appointment field, not from its former
    // count.
    std::map<qint64, qint64> counts;
    for (const Treatment& t : treatments) {
        if (!t.id) continue;
        // An initial consultation is fixed at 1. Otherwise a count already in the state wins over
        // the appointment field: with 11 at 10 and the field at 6, a newly added 13 gets 6 and 11
        // keeps 10.
        if (t.initialConsultation) {
            counts[*t.id] = 1;
        } else if (auto it = state().selectedTreatmentCounts.find(*t.id); it != state().selectedTreatmentCounts.end()) {
            counts[*t.id] = it->second;
        } else {
            counts[*t.id] = appointments < 1 ? 1 : appointments;
        }
    }
    // Selection and counts change together, so the counts always belong to the announced
    // selection.
    announce(state().copyWith({.selectedTreatments = std::move(treatments), .selectedTreatmentCounts = std::move(counts)}));
}

// Keeps the same rules as updateTreatments: 1 for an initial consultation, at least 1 for others,
// so 0 and -3 both become 1. An id outside the selection is not rejected; its count is stored too.
void PrescriptionDetailViewModel::updateTreatmentCount(qint64 treatmentId, qint64 count) {
    bool initial = false;
    for (const Treatment& t : state().selectedTreatments)
        if (t.id == treatmentId && t.initialConsultation) initial = true;
    auto counts = state().selectedTreatmentCounts;
    counts[treatmentId] = initial ? 1 : std::max<qint64>(1, count);
    announce(state().copyWith({.selectedTreatmentCounts = std::move(counts)}));
}

// The chosen name is ignored here; only the focus moves on.
void PrescriptionDetailViewModel::selectName(const QString&) { lastNameFocus.request(FocusRequest::AfterFrame); }

void PrescriptionDetailViewModel::selectPatientLocality(const Locality& locality) {
    // The address service is optional. Without it the city is still filled and the focus still
    // moves.
    if (m_deps.address) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(locality));
    patientCityController.setText(locality.name);
    patientStreetFocus.request(FocusRequest::AfterFrame);
}

void PrescriptionDetailViewModel::selectOfficeLocality(const Locality& locality) {
    // The same service also receives the patient's locality, so the section chosen last is the
    // last one to set it.
    if (m_deps.address) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(locality));
    officeCityController.setText(locality.name);
    officeStreetFocus.request(FocusRequest::AfterFrame);
}

void PrescriptionDetailViewModel::selectPatientStreet(const Street& street) {
    patientStreetController.setText(street.name);
    patientHouseNumberFocus.request(FocusRequest::AfterFrame);
}

void PrescriptionDetailViewModel::selectOfficeStreet(const Street& street) {
    officeStreetController.setText(street.name);
    officeHouseNumberFocus.request(FocusRequest::AfterFrame);
}

void PrescriptionDetailViewModel::updateInsuranceSuggestions() {
    // Trimmed and in lower case, so " IKK " finds the same names as "ikk".
    const QString query = insuranceCompanyController.text().trimmed().toLower();
    std::vector<QString> base;
    const auto type = state().insuranceType;
    // law leaves only the statutory names and private_ only the private ones. Every other type,
    // and no type at all, gets both lists with the statutory names first.
    if (type != InsuranceType::private_) base = statutoryInsurerNames();
    if (type != InsuranceType::law)
        base.insert(base.end(), privateInsurerNames().begin(), privateInsurerNames().end());
    std::vector<QString> out;
    for (const QString& name : base)
        if (query.isEmpty() || name.toLower().contains(query)) out.push_back(name);
    // The log text needs its own copy of the names, made before the list is moved into the state.
    QStringList shown(out.begin(), out.end());
    debugLog(u"Insurance suggestions: ["_qs + shown.join(u", "_qs) + u']');
    announce(state().copyWith({.insuranceSuggestions = std::move(out)}));
}

bool PrescriptionDetailViewModel::treatmentSelectionChanged() const {
    const auto& s = state();
    if (!s.prescription) return !s.selectedTreatments.empty();
    // Sets compare the selection without regard to order or duplicates. Treatments without an id
    // are left out on both sides.
    std::set<qint64> stored, selected;
    for (const Treatment& t : s.prescription->treatments)
        if (t.id) stored.insert(*t.id);
    for (const Treatment& t : s.selectedTreatments)
        if (t.id) selected.insert(*t.id);
    if (stored != selected) return true;
    // Both sides hold the same ids here, so one pass over them is enough. A missing count is read
    // as 1, which makes a stored treatment without a count equal to a selected one with count 1.
    for (qint64 id : selected) {
        const auto storedIt = s.prescription->treatmentCounts.find(id);
        const auto selectedIt = s.selectedTreatmentCounts.find(id);
        const qint64 a = storedIt == s.prescription->treatmentCounts.end() ? 1 : storedIt->second;
        const qint64 b = selectedIt == s.selectedTreatmentCounts.end() ? 1 : selectedIt->second;
        if (a != b) return true;
    }
    return false;
}

// A new form has unsaved changes as soon as one of the checked fields is filled; a stored
// prescription is compared field by field with the form. The accident insurer is part of neither
// check.
bool PrescriptionDetailViewModel::hasUnsavedChanges() const {
    const auto& s = state();
    if (!s.prescription) {
        // Tests the raw text, so a single space already counts as filled.
        const auto filled = [](const TextController& c) { return !c.text().isEmpty(); };
        if (pendingScanImage || s.date || filled(numberOfAppointmentsController)) return true;
        for (const TextController* c : {&insuranceCompanyController, &diagnosisController, &firstNameController,
                                        &lastNameController})
            if (filled(*c)) return true;
        if (s.birthDate) return true;
        for (const TextController* c :
             {&patientZipCodeController, &patientCityController, &patientStreetController, &patientHouseNumberController,
              &doctorController, &additionalDoctorController, &officePhoneController, &officeFaxController,
              &officeNameController, &officeZipCodeController, &officeCityController, &officeStreetController,
              &officeHouseNumberController, &doctorBsnrController, &doctorLanrController, &icd10CodeController,
              &indicationKeyController, &approvalMarkController, &caseNumberController})
            if (filled(*c)) return true;
        if (s.accidentDate || s.formType || gkvPrescriptionCategory || gkvCoPaymentStatus || gkvUrgent ||
            gkvInterruptionMark)
            return true;
        if (filled(frequencyPerWeekMinController) || filled(frequencyPerWeekMaxController) || s.insuranceType)
            return true;
        return !s.selectedTreatments.empty();
    }
    const Prescription& r = s.prescription->prescription;
    // A stored null equals an empty field, so opening and leaving the form untouched is no change.
    const auto text = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    if (r.date != s.date) return true;
    if (insuranceTypeFromDbValue(r.insuredType) != s.insuranceType) return true;
    if (treatmentSelectionChanged()) return true;
    if (pendingScanImage) return true;
    // Compares numbers and not text: " 6 " is the same as a stored 6.
    if (r.numberOfAppointments != parseInt(numberOfAppointmentsController.text())) return true;
    if (text(r.insuranceCompany) != insuranceCompanyController.text() || text(r.diagnosis) != diagnosisController.text() ||
        text(r.firstName) != firstNameController.text() || text(r.lastName) != lastNameController.text())
        return true;
    if (r.birthDate != s.birthDate) return true;
    // These fields are compared to the character, so a space at the end is a change.
    const std::pair<const std::optional<QString>*, const TextController*> exact[] = {
        {&r.patientZipCode, &patientZipCodeController}, {&r.patientCity, &patientCityController},
        {&r.patientStreet, &patientStreetController},   {&r.patientHouseNumber, &patientHouseNumberController},
        {&r.doctor, &doctorController},                 {&r.additionalDoctor, &additionalDoctorController},
        {&r.officePhone, &officePhoneController},       {&r.officeFax, &officeFaxController},
        {&r.officeName, &officeNameController},         {&r.officeZipCode, &officeZipCodeController},
        {&r.officeCity, &officeCityController},         {&r.officeStreet, &officeStreetController},
        {&r.officeHouseNumber, &officeHouseNumberController}};
    for (const auto& [stored, field] : exact)
        if (text(*stored) != field->text()) return true;
    // Here blanks at either end do not count: "123456789 " equals the stored "123456789".
    const std::pair<const std::optional<QString>*, const TextController*> trimmed[] = {
        {&r.doctorBsnr, &doctorBsnrController},   {&r.doctorLanr, &doctorLanrController},
        {&r.icd10Code, &icd10CodeController},     {&r.indicationKey, &indicationKeyController},
        {&r.approvalMark, &approvalMarkController}};
    for (const auto& [stored, field] : trimmed)
        if (text(*stored).trimmed() != field->text().trimmed()) return true;
    if (r.prescriptionCategory != gkvPrescriptionCategory || r.coPaymentStatus != gkvCoPaymentStatus ||
        r.urgent != gkvUrgent || r.interruptionMark != gkvInterruptionMark)
        return true;
    if (r.frequencyPerWeekMin != parseInt(frequencyPerWeekMinController.text()) ||
        r.frequencyPerWeekMax != parseInt(frequencyPerWeekMaxController.text()))
        return true;
    if (prescriptionFormTypeFromDbValue(r.formType) != s.formType) return true;
    // A missing stored type stays empty instead of going through the conversion, so that it equals
    // a form without a therapy type.
    const std::optional<AppointmentType> storedTherapy =
        r.therapyType ? std::optional<AppointmentType>(appointmentTypeFromValue(r.therapyType)) : std::nullopt;
    if (storedTherapy != s.therapyType) return true;
    if (r.accidentDate != s.accidentDate) return true;
    return text(r.caseNumber).trimmed() != caseNumberController.text().trimmed();
}

void PrescriptionDetailViewModel::cancelEditPrescription() {
    // A new prescription has nothing to go back to, so it stays in edit mode without a warning.
    if (!state().prescriptionEditMode || !state().prescription) return;
    if (hasUnsavedChanges()) {
        // Edit mode stays on until confirmDiscardUnsavedChanges; clearDiscardWarning returns to
        // the form.
        announce(state().copyWith({.editWarning = true}));
        return;
    }
    // The local reference keeps the stored data alive while the form is filled from it. The reload
    // is needed even though no change was found, because a changed accident insurer passes the
    // check unnoticed.
    const PrescriptionRef stored = state().prescription;
    initializeWithPrescription(*stored);
    announce(state().copyWith({.prescriptionEditMode = false}));
}

// Lowers only the flag; the typed values and edit mode are untouched.
PrescriptionDetailState PrescriptionDetailViewModel::clearDiscardWarning() {
    announce(state().copyWith({.editWarning = false}));
    return state();
}

void PrescriptionDetailViewModel::confirmDiscardUnsavedChanges() {
    if (const PrescriptionRef stored = state().prescription) initializeWithPrescription(*stored);
    // The reset is needed on this path only: cancelEditPrescription gets as far as its reload only
    // when no image is pending.
    pendingScanImage.reset();
    highlightMissing = false;
    announce(state().copyWith({.prescriptionEditMode = false, .editWarning = false}));
    toast().logInfo(context(), u"Änderungen verworfen"_qs);
}

}  // namespace halvex
