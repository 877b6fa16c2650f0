// The wizard's pages: which are asked, where the user stands, when a page lets the user go on, and
// moving between them.
#include "ui/office/screens/patients/wizard/patient_wizard_view_model.h"

#include "ui/shared/views/field_rules.h"

#include <algorithm>

namespace halvex {

namespace {

using Step = PatientWizardStep;

}  // namespace

// ---- Steps

bool PatientWizardViewModel::insuranceWasMissing() const {
    // The first answer is kept, so later calls give the same result even if the arguments change.
    // It looks at the route's patient, not at state().insuranceType, so a type chosen in the
    // wizard does not take the form page away again.
    if (!m_insuranceWasMissing)
        m_insuranceWasMissing = !m_args.patient || !insuranceTypeFromDbValue(m_args.patient->patient.insuranceType);
    return *m_insuranceWasMissing;
}

// An empty list still asks, as a prescription has yet to be entered. With drafts, one without
// existingId is enough: two taken-over prescriptions give false, and adding a new one to them
// gives true.
bool PatientWizardViewModel::asksPrescriptions() const {
    const PatientWizardState& s = state();
    if (s.withoutPrescription) return false;
    if (s.prescriptions.empty()) return true;
    return std::any_of(s.prescriptions.begin(), s.prescriptions.end(),
                       [](const PatientWizardPrescription& d) { return !d.existingId; });
}

// The private form is offered only where the state's insurance types contain private_; the other
// forms keep the order they come in.
std::vector<PrescriptionFormType> PatientWizardViewModel::prescriptionFormTypes() const {
    const bool privateOffered = std::find(state().insuranceTypes.begin(), state().insuranceTypes.end(),
                                          InsuranceType::private_) != state().insuranceTypes.end();
    std::vector<PrescriptionFormType> out;
    for (PrescriptionFormType t : selectablePrescriptionFormTypes(state().gkvEnabled))
        if (t != PrescriptionFormType::private_ || privateOffered) out.push_back(t);
    return out;
}

// With fewer than two forms there is nothing to choose, so the page is left out.
bool PatientWizardViewModel::asksPrescriptionForm() const {
    return insuranceWasMissing() && prescriptionFormTypes().size() >= 2 && asksPrescriptions();
}

// The default is only handed out, never stored as a choice: canProceed() still holds the form page
// until m_selectedFormType is set.
std::optional<PrescriptionFormType> PatientWizardViewModel::effectiveFormType() const {
    if (m_selectedFormType) return m_selectedFormType;
    return defaultPrescriptionFormTypeFor(state().insuranceType);
}

AppointmentType PatientWizardViewModel::defaultTherapyType() const {
    return state().therapyTypes.empty() ? AppointmentType::physiotherapie : state().therapyTypes.front();
}

// No value when the slot names no therapist, when that therapist is not in allTherapists (which
// start() fills with active, undeleted ones only) or has no roles.
std::optional<AppointmentType> PatientWizardViewModel::slotTherapyType() const {
    if (!m_args.preSelectedTherapistId) return std::nullopt;
    for (const Therapist& t : state().allTherapists)
        if (t.id == m_args.preSelectedTherapistId) {
            const auto roles = t.roleList();
            if (roles.empty()) return std::nullopt;
            return appointmentTypeFromTherapistRoles(roles);
        }
    return std::nullopt;
}

// The order of the push_backs is the order the user walks through. The result can be empty: an
// existing patient whose active prescriptions all have treatments, opened with both a start and a
// therapist, leaves nothing to ask.
std::vector<PatientWizardStep> PatientWizardViewModel::buildSteps() const {
    std::vector<Step> out;
    const PatientWizardState& s = state();
    if (!m_args.patient) {
        out.push_back(Step::name);
        out.push_back(Step::contact);
    }
    if (m_args.patient && m_args.activePrescriptions.empty() && !s.withoutPrescription)
        out.push_back(Step::noActivePrescription);
    if (asksPrescriptionForm()) out.push_back(Step::prescriptionForm);
    if (asksPrescriptions()) out.push_back(Step::prescriptions);
    if (!s.withoutPrescription) {
        if (m_asksTreatments) out.push_back(Step::treatments);
        // Only a start together with a therapist settles who treats; a start alone drops the
        // availability page but keeps this one.
        if (!m_args.preSelectedStart || !m_args.preSelectedTherapistId) out.push_back(Step::therapists);
    }
    if (!m_args.preSelectedStart) out.push_back(Step::availability);
    return out;
}

// Keeps the user on the current page if it is still asked, otherwise moves to the first one. With
// an empty list the step stays as it was and only the empty list is stored.
void PatientWizardViewModel::recomputeSteps() {
    std::vector<Step> steps = buildSteps();
    PatientWizardState next = state();
    if (!steps.empty()) {
        const auto at = [&](Step s) { return std::find(steps.begin(), steps.end(), s); };
        Step step = at(next.step) != steps.end() ? next.step : steps.front();
        const auto form = at(Step::prescriptionForm);
        // The form page can appear late, when the practice's settings arrive. A user already on a
        // later page, such as prescriptions, is brought back to it as long as no form is chosen.
        if (form != steps.end() && !m_selectedFormType && at(step) > form) step = Step::prescriptionForm;
        next.step = step;
    }
    // Moved last, because `at` and the iterators above look into this vector.
    next.steps = std::move(steps);
    setState(std::move(next));
}

std::vector<PatientWizardStep> PatientWizardViewModel::activeSteps() const {
    return state().steps.empty() ? buildSteps() : state().steps;
}

QStringList PatientWizardViewModel::activeStepNames() const {
    QStringList out;
    for (Step s : activeSteps()) out << patientWizardStepName(s);
    return out;
}

// -1 means that the current step is not in the list; the callers below count on that value.
int PatientWizardViewModel::position() const {
    const auto steps = activeSteps();
    const auto it = std::find(steps.begin(), steps.end(), state().step);
    return it == steps.end() ? -1 : int(it - steps.begin());
}

// With five pages, position 4 gives 5 == 5. An empty list gives 0 == 0 and so counts as the last
// page, which keeps next() from indexing into it.
bool PatientWizardViewModel::isLastStep() const { return position() + 1 == int(activeSteps().size()); }

// The texts come from the fields, not from the state, so start() has to announce a state change
// when one of them is edited, or the button would keep its old value.
bool PatientWizardViewModel::canProceed() const {
    const PatientWizardState& s = state();
    if (s.saving) return false;
    switch (s.step) {
        case Step::name:
            return !m_firstName.text().trimmed().isEmpty() && !m_lastName.text().trimmed().isEmpty() &&
                   !postcodeIssue(m_zip.text());
        case Step::contact: {
            // One of both is enough; what is typed must pass its field's own check.
            const QString mail = m_email.text(), phone = m_phone.text();
            if (mail.trimmed().isEmpty() && phone.trimmed().isEmpty()) return false;
            return !checkFieldText(mail, false, true, false).error && !checkFieldText(phone, false, false, true).error;
        }
        case Step::prescriptionForm:
            return m_selectedFormType.has_value();
        case Step::prescriptions: {
            if (s.prescriptions.empty()) return false;
            for (const PatientWizardPrescription& d : s.prescriptions) {
                // The field's text goes before the draft's own count, which serves only where the
                // key has no field. A taken-over prescription without a count starts with "0" and
                // does not pass.
                const auto it = m_countControllers.find(d.key);
                const QString text = it != m_countControllers.end() ? it->second->text() : d.appointmentCount;
                const auto n = parseAppointmentCount(text);
                if (!n || *n < 1) return false;
            }
            return true;
        }
        case Step::noActivePrescription:
        case Step::treatments:
        case Step::therapists:
        case Step::availability:
            return true;
    }
    return false;
}

bool PatientWizardViewModel::canGoBack() const { return !state().saving && position() > 0; }

bool PatientWizardViewModel::canSkip() const {
    return !state().saving && (state().step == Step::noActivePrescription || state().step == Step::prescriptions);
}

QString PatientWizardViewModel::nextLabel() const {
    return state().step == Step::noActivePrescription ? u"Neues Rezept erstellen"_qs : u"Weiter"_qs;
}

double PatientWizardViewModel::progressFraction() const {
    const auto steps = activeSteps();
    if (steps.empty()) return 1.0;
    // The second of five pages gives 0.4; a step outside the list gives 0.
    return std::clamp(double(position() + 1) / double(steps.size()), 0.0, 1.0);
}

QString PatientWizardViewModel::patientName() const {
    return (m_firstName.text().trimmed() + u' ' + m_lastName.text().trimmed()).trimmed();
}

void PatientWizardViewModel::next() {
    // The guard also keeps at + 1 inside the list. The state is copied only after commitCounts(),
    // so that setState() does not put an older one back.
    if (isLastStep() || !canProceed()) return;
    commitCounts();
    const auto steps = activeSteps();
    const int at = position();
    PatientWizardState next = state();
    next.step = at < 0 ? steps.front() : steps[std::size_t(at + 1)];
    setState(std::move(next));
}

void PatientWizardViewModel::back() {
    // canGoBack() ensures a position of at least 1, so the index below is valid. The page being
    // left need not be complete.
    if (!canGoBack()) return;
    commitCounts();
    const auto steps = activeSteps();
    PatientWizardState next = state();
    next.step = steps[std::size_t(position() - 1)];
    setState(std::move(next));
}

void PatientWizardViewModel::skipPrescriptions() {
    if (!canSkip()) return;
    PatientWizardState next = state();
    next.withoutPrescription = true;
    setState(std::move(next));
    // Drops the prescription, treatment and therapist pages, then jumps to the last one left: a
    // new patient without a slot lands on availability, with a slot on contact. If nothing is
    // left, the step stays.
    recomputeSteps();
    if (state().steps.empty()) return;
    next = state();
    next.step = next.steps.back();
    setState(std::move(next));
}

}  // namespace halvex
