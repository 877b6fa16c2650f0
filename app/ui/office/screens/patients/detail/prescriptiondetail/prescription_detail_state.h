#pragma once

#include "core/timestamp.h"
#include "data/entities/db/accident_insurer.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/treatment.h"
#include "data/entities/enums/appointment_enums.h"
#include "data/entities/enums/patient_enums.h"
#include "data/entities/enums/prescription_enums.h"
#include "data/entities/row/copy_arg.h"
#include "data/services/address_lookup/address_service.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

using PatientRef = std::shared_ptr<const PatientWithDetails>;
using PrescriptionRef = std::shared_ptr<const PrescriptionWithDetails>;

// The changes of one PrescriptionDetailState::copyWith: a field not given keeps its value; the nine
// optional fields (CopyArg) are cleared by an explicit std::nullopt.
struct PrescriptionDetailStateChanges {
    PatientRef patient;
    CopyArg<PrescriptionRef> prescription;
    std::optional<bool> prescriptionEditMode;
    CopyArg<Timestamp> date;
    CopyArg<Timestamp> birthDate;
    CopyArg<QString> firstNameSuggestion;
    CopyArg<InsuranceType> insuranceType;
    CopyArg<PrescriptionFormType> formType;
    CopyArg<AppointmentType> therapyType;
    CopyArg<Timestamp> accidentDate;
    CopyArg<qint64> accidentInsurerId;
    std::optional<std::vector<AccidentInsurer>> accidentInsurers;
    std::optional<std::vector<Locality>> localitySuggestions;
    std::optional<std::vector<Street>> streetSuggestions;
    std::optional<std::vector<Treatment>> allTreatments;
    std::optional<std::vector<Treatment>> selectedTreatments;
    std::optional<std::map<qint64, qint64>> selectedTreatmentCounts;
    std::optional<std::vector<AppointmentWithDetails>> appointments;
    std::optional<std::vector<AppointmentWithDetails>> canceledAppointments;
    std::optional<std::vector<QString>> insuranceSuggestions;
    std::optional<bool> editWarning;
    std::optional<bool> showScanCarryoverBanner;
};

// The screen state of one prescription (or of a new one) of one patient. The patient and the stored
// prescription are held shared and compare by identity: each join the read services deliver is a new
// object. Everything else compares by value, lists element by element.
struct PrescriptionDetailState {
    Q_GADGET
    Q_PROPERTY(bool prescriptionEditMode MEMBER prescriptionEditMode)
    Q_PROPERTY(bool editWarning MEMBER editWarning)
    Q_PROPERTY(bool showScanCarryoverBanner MEMBER showScanCarryoverBanner)
    Q_PROPERTY(bool stored READ stored)
public:
    PatientRef patient;
    PrescriptionRef prescription;  // none for a new prescription
    bool prescriptionEditMode = false;
    std::optional<Timestamp> date;
    std::optional<Timestamp> birthDate;
    std::optional<QString> firstNameSuggestion;
    std::optional<InsuranceType> insuranceType;
    std::optional<PrescriptionFormType> formType;
    std::optional<AppointmentType> therapyType;
    std::optional<Timestamp> accidentDate;
    std::optional<qint64> accidentInsurerId;
    std::vector<AccidentInsurer> accidentInsurers;  // sorted by name
    std::vector<Locality> localitySuggestions;
    std::vector<Street> streetSuggestions;
    std::vector<Treatment> allTreatments;
    std::vector<Treatment> selectedTreatments;
    std::map<qint64, qint64> selectedTreatmentCounts;
    std::vector<AppointmentWithDetails> appointments;          // neither deleted nor cancelled
    std::vector<AppointmentWithDetails> canceledAppointments;  // cancelled, not deleted
    std::vector<QString> insuranceSuggestions;
    bool editWarning = false;
    bool showScanCarryoverBanner = false;

    bool stored() const { return bool(prescription); }
    PrescriptionDetailState copyWith(PrescriptionDetailStateChanges c) const;
    // "PrescriptionDetailState(patient: …, prescription: …, …)" over the 22 fields in order.
    QString toString() const;
    friend bool operator==(const PrescriptionDetailState& a, const PrescriptionDetailState& b);
};

}  // namespace halvex
