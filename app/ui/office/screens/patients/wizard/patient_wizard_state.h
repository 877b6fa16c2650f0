#pragma once

#include "data/entities/db/therapist.h"
#include "data/entities/db/treatment.h"
#include "data/entities/enums/appointment_enums.h"
#include "data/entities/enums/patient_enums.h"
#include "data/entities/enums/prescription_enums.h"
#include "ui/office/screens/patients/patients_view_model.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// The wizard's pages, in the order they are asked; the active ones are always a subsequence.
enum class PatientWizardStep { name, contact, noActivePrescription, prescriptionForm, prescriptions, treatments, therapists, availability };

// The step's name as QML reads it ("name", "contact", …, "availability").
QString patientWizardStepName(PatientWizardStep step);

// One draft prescription of the wizard.
struct PatientWizardPrescription {
    int key = 0;                        // 1, 2, 3 … in order of creation
    std::optional<qint64> existingId;   // the stored prescription it stands for; none for a new one
    AppointmentType therapyType = AppointmentType::physiotherapie;
    QString appointmentCount;           // as typed
    std::vector<Treatment> treatments;
    std::vector<Therapist> therapists;  // in the order of choice: the planner's priority
    std::optional<PrescriptionFormType> formType;

    // Treatments and therapists compare by id.
    friend bool operator==(const PatientWizardPrescription& a, const PatientWizardPrescription& b);
};

// A typed appointment count: the whole number it reads as (blanks around it ignored), none otherwise.
std::optional<qint64> parseAppointmentCount(const QString& text);

struct PatientWizardState {
    Q_GADGET
    Q_PROPERTY(QString step READ stepName)
    Q_PROPERTY(int stepCount READ stepCount)
    Q_PROPERTY(bool saving MEMBER saving)
    Q_PROPERTY(bool withoutPrescription MEMBER withoutPrescription)
    Q_PROPERTY(int draftCount READ draftCount)
    Q_PROPERTY(QString treatmentSearch MEMBER treatmentSearch)

public:
    PatientWizardStep step = PatientWizardStep::name;
    std::vector<PatientWizardStep> steps;
    bool saving = false;
    bool withoutPrescription = false;
    std::optional<InsuranceType> insuranceType;
    std::vector<InsuranceType> insuranceTypes;
    bool gkvEnabled = true;
    std::vector<AppointmentType> therapyTypes;
    std::vector<PatientWizardPrescription> prescriptions;
    SharedList<Treatment> allTreatments;
    QString treatmentSearch;
    SharedList<Therapist> allTherapists;

    QString stepName() const { return patientWizardStepName(step); }
    int stepCount() const { return int(steps.size()); }
    int draftCount() const { return int(prescriptions.size()); }

    friend bool operator==(const PatientWizardState&, const PatientWizardState&) = default;
};

}  // namespace halvex
