#pragma once

#include "core/date_time_range.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/enums/staff_enums.h"
#include "data/services/appointmentfinder/finder_priority_utils.h"
#include "ui/office/screens/patients/detail/addappointment/add_appointment_state.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace halvex {

class Preferences;
class ServiceRegistry;
struct AddAppointmentFinderRouteArgs;

// The appointment planner: one plan per therapy type of the patient's open prescriptions, built from
// the therapist, practice, treatment and prescription feeds in whatever order they arrive.
class AddAppointmentViewModel : public StateViewModel<AddAppointmentState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the planner's page from its route.")
    Q_PROPERTY(TextController* availabilityController READ availabilityController CONSTANT)
    Q_PROPERTY(bool isSingleTherapistPractice READ isSingleTherapistPractice NOTIFY stateChanged)

public:
    struct Arguments {
        PatientWithDetails patient;
        std::optional<PrescriptionWithDetails> prescription;
        bool autoConfirmFirstSuggestion = false;
        std::optional<QString> initialAvailability;
        std::optional<int> initialShowWeeks;
        // Prescription id to therapist ids in priority order.
        std::optional<std::map<qint64, std::vector<qint64>>> initialTherapistsByPrescription;
        std::optional<int> draggedDurationMinutes;
        std::optional<QDateTime> preSelectedStart;
        std::optional<qint64> preSelectedTherapistId;
        std::optional<qint64> waitlistEntryId;

        // The route's values, with the dragged-slot duration consumed for its start now.
        static Arguments fromRoute(const AddAppointmentFinderRouteArgs& route);
    };
    struct Dependencies {
        Stream<std::vector<TherapistWithDetails>> therapists;
        Stream<std::optional<Office>> office;
        Stream<std::vector<Treatment>> treatments;
        Stream<std::vector<PrescriptionWithDetails>> prescriptions;
        Stream<std::vector<Invoice>> invoices;
        // Where the last frequency per patient is kept; none: nothing is read or stored.
        Preferences* preferences = nullptr;
        ToastService* toast = nullptr;
        // The patient's reusable holder prescription for appointments without prescription.
        std::function<QCoro::Task<std::optional<Prescription>>(qint64 officeId, qint64 patientId)> orphanPrescription;
    };
    static Dependencies registryDependencies();
    static Dependencies registryDependencies(ServiceRegistry& registry);

    AddAppointmentViewModel(Arguments args, Dependencies deps, QObject* parent = nullptr);
    ~AddAppointmentViewModel() override;
    void dispose() override;

    TextController* availabilityController() const { return m_availability; }

    // ---- Derived values

    // The active therapists, in the feed's order.
    std::vector<Therapist> allTherapists() const;
    // The active therapists accepted by the patient who offer the plan's therapy type.
    std::vector<Therapist> selectableTherapistsFor(const FinderPlan& plan) const;
    bool isSingleTherapistPractice() const;
    // The other open prescriptions of the same therapy type.
    std::vector<PrescriptionWithDetails> alternativePrescriptionsFor(const PrescriptionWithDetails& prescription) const;
    // One column per plan when there are two or more and every plan has a therapist; else none.
    std::vector<FinderColumnPlan> columnPlans() const;
    // The active plan from the state's own fields; none without a selected prescription.
    std::optional<FinderPlan> activePlanSnapshot() const;

    const std::vector<PrescriptionWithDetails>& openPrescriptions() const { return m_openPrescriptions; }
    bool therapistsLoaded() const { return m_therapistsLoaded; }
    bool officeLoaded() const { return m_officeLoaded; }
    SchedulingMode schedulingMode() const { return m_schedulingMode; }
    AppointmentDurationPreset durationPreset() const { return m_durationPreset; }
    bool officeShowsWeekends() const { return m_officeShowsWeekends; }
    const std::optional<QString>& officeZip() const { return m_officeZip; }
    std::optional<qint64> waitlistEntryId() const { return m_waitlistEntryId; }
    bool hasInitialShowWeeks() const { return m_hasInitialShowWeeks; }
    // How many suggestion runs were asked for so far.
    int suggestionRequests() const { return m_suggestionRequests; }

    // ---- Edits

    void selectPatient(const PatientWithDetails& details);
    void selectFrequency(AppointmentFrequency frequency);
    void selectAmount(AppointmentsAmount amount);
    void selectDuration(int minutes);
    void selectTreatment(const Treatment& treatment, bool selected);
    void selectTherapist(const Therapist& therapist);

    // ---- Confirmed slots

    // The therapist of a new slot of the plan of that prescription (the active plan for none).
    std::optional<Therapist> therapistForSlot(const DateTimeRange& range,
                                              std::optional<qint64> prescriptionId = std::nullopt) const;
    void addToConfirmed(const DateTimeRange& range, std::optional<qint64> prescriptionId = std::nullopt);

    // The id of the patient's holder prescription; throws when none could be had.
    QCoro::Task<qint64> findOrCreateOrphanPrescriptionId(qint64 officeId, qint64 patientId);

    // ---- Plan building (the prescription feed and the therapist feed run these)

    void applyActivePrescriptions(const std::vector<PrescriptionWithDetails>& kept);
    FinderPlan defaultPlanFor(const PrescriptionWithDetails& prescription) const;
    int resolvePresetDuration(std::span<const Treatment> treatments) const;

private:
    void onTherapists(const std::vector<TherapistWithDetails>& list);
    void onOffice(const std::optional<Office>& office);
    void onTreatments(const std::vector<Treatment>& list);
    void onOpenPrescriptions(const std::vector<PrescriptionWithDetails>& open);
    void onAvailabilityTyped();
    template <typename T, typename F>
    void feed(const Stream<T>& stream, std::optional<QString> errorText, F onValue);

    void fillPlanDefaults();
    std::vector<Therapist> initialTherapistsFor(const PrescriptionWithDetails& prescription) const;
    FinderPlan withWizardTherapists(const FinderPlan& plan) const;
    void applyChosenOrder(std::vector<PrescriptionWithDetails>& list) const;
    std::optional<PrescriptionWithDetails> openById(std::optional<qint64> id) const;
    void applySelectableTherapists();
    void setTherapists(std::vector<Therapist> therapists);
    void updateWorkingHours();
    void addPreSelectedSlotIfNeeded();
    void applyDurationPreset();
    void loadInitialFrequency(std::optional<qint64> patientId);
    void persistFrequency(AppointmentFrequency frequency);
    void afterPlanEdit();
    void submitAvailability();
    void updateSuggestions();

    bool acceptedByPatient(const Therapist& t) const;
    std::optional<FinderPlan> inactivePlanFor(std::optional<qint64> prescriptionId) const;
    std::vector<Therapist> orderedTherapistsFor(std::optional<qint64> prescriptionId) const;
    const AvailabilityMap& availableFor(std::optional<qint64> prescriptionId) const;
    const BlockedMap& blockedFor(std::optional<qint64> prescriptionId) const;

    Dependencies m_deps;
    TextController* m_availability;
    std::vector<TherapistWithDetails> m_therapistsWithDetails;
    bool m_therapistsLoaded = false;
    std::optional<QString> m_officeZip;
    SchedulingMode m_schedulingMode = SchedulingMode::fixed;
    bool m_officeShowsWeekends = false;
    AppointmentDurationPreset m_durationPreset = AppointmentDurationPreset::basedOnTreatments;
    bool m_officeLoaded = false;
    std::optional<QDateTime> m_preSelectedStart;
    std::optional<qint64> m_preSelectedTherapistId;
    std::optional<int> m_draggedDurationMinutes;
    std::optional<QString> m_initialAvailability;
    bool m_hasInitialShowWeeks = false;
    bool m_autoConfirmFirstSuggestion = false;
    std::optional<qint64> m_waitlistEntryId;
    std::map<qint64, std::vector<qint64>> m_initialTherapistsByPrescription;
    bool m_prescriptionsLoaded = false;
    bool m_preSelectedSlotAdded = false;
    bool m_preSelectedTherapistApplied = false;
    std::vector<PrescriptionWithDetails> m_openPrescriptions;
    std::set<qint64> m_wizardTherapistsApplied;
    AvailabilityMap m_activeAvailability;
    BlockedMap m_activeBlocked;
    std::map<qint64, AvailabilityMap> m_availabilityByPrescription;
    std::map<qint64, BlockedMap> m_blockedByPrescription;
    int m_suggestionRequests = 0;
};

}  // namespace halvex
