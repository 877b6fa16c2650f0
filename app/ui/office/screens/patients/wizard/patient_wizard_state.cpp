/*
 * Holds the helpers behind the wizard's state: step names for QML, draft equality and the reading
 * of a typed count. The defaulted comparison of PatientWizardState uses the draft equality for its
 * prescriptions, so a draft member left out of it could change without the two states comparing
 * unequal.
 */
#include "ui/office/screens/patients/wizard/patient_wizard_state.h"

namespace halvex {

namespace {

using Step = PatientWizardStep;

// Compares position by position, so {4, 1} and {1, 4} differ; the therapists' priority depends on
// that.
template <typename T>
bool sameIds(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id) return false;
    return true;
}

}  // namespace

QString patientWizardStepName(PatientWizardStep step) {
    switch (step) {
        case Step::name: return u"name"_qs;
        case Step::contact: return u"contact"_qs;
        case Step::noActivePrescription: return u"noActivePrescription"_qs;
        case Step::prescriptionForm: return u"prescriptionForm"_qs;
        case Step::prescriptions: return u"prescriptions"_qs;
        case Step::treatments: return u"treatments"_qs;
        case Step::therapists: return u"therapists"_qs;
        case Step::availability: return u"availability"_qs;
    }
    return {};
}

bool operator==(const PatientWizardPrescription& a, const PatientWizardPrescription& b) {
    return a.key == b.key && a.existingId == b.existingId && a.therapyType == b.therapyType &&
           a.appointmentCount == b.appointmentCount && a.formType == b.formType && sameIds(a.treatments, b.treatments) &&
           sameIds(a.therapists, b.therapists);
}

std::optional<qint64> parseAppointmentCount(const QString& text) {
    bool ok = false;
    // Empty text, "6x" or a number beyond 64 bits gives none, while zero and negative numbers
    // pass.
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace halvex
