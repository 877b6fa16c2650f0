#pragma once

#include "core/date_time_range.h"
#include "core/subscription.h"
#include "data/billing/small_business.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/preview_calendar_event.h"
#include "data/entities/db/therapist_meeting.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/enums/staff_enums.h"
#include "data/services/appointmentfinder/appointment_finder.h"
#include "data/services/appointmentfinder/calendar_entry.h"
#include "data/services/appointmentfinder/finder_pairing_utils.h"
#include "data/services/appointmentfinder/finder_priority_utils.h"
#include "data/services/appointments/timeline_event_store.h"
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

class AiInputLogService;
class AppointmentFinderPreviewService;
class AppointmentSuggestionsService;
class BackendClient;
class OfficeService;
class PermissionService;
class Preferences;
class ServiceRegistry;
class TimerSource;
class TrackingService;
class UniversalAssociationService;
class UniversalEntityService;
namespace db {
class AppDatabase;
}
struct AddAppointmentFinderRouteArgs;

// One therapist's stored time rules, as the finder reads them.
struct TherapistSchedule {
    std::vector<TherapistAbsence> absences;
    std::vector<TherapistWorkingHour> workingHours;
    std::vector<TherapistShift> shifts;
};

// One plan's computed availability: blocked and cut ranges per therapist id, the preview entries and
// the first therapist's suggestions.
struct PlanAvailability {
    BlockedMap blocked;
    AvailabilityMap cut;
    std::vector<CalendarEntry> entries;
    std::vector<DateTimeRange> suggestions;
};

// The answer of the "Offene Vorschläge" question.
enum class SuggestionChoice { takeAll, selectedOnly, cancel };

// The "Offene Vorschläge" question with the message: cancel (also when dismissed), "Nur ausgewählte
// erstellen" or the primary "Vorschläge übernehmen & alle erstellen".
QCoro::Task<SuggestionChoice> askOpenSuggestions(QString message);

// What the backend did with the new-appointments mail: nothing (failed, or skipped: no address,
// unsubscribed, nothing new), sent it, or held it for approval under "Nachrichten".
enum class NewAppointmentsMail { none, sent, held };

// The appointment planner: one plan per therapy type of the patient's open prescriptions, built from
// the therapist, practice, treatment and prescription feeds in whatever order they arrive.
class AddAppointmentViewModel : public StateViewModel<AddAppointmentState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the planner's page from its route.")
    Q_PROPERTY(TextController* availabilityController READ availabilityController CONSTANT)
    Q_PROPERTY(bool isSingleTherapistPractice READ isSingleTherapistPractice NOTIFY stateChanged)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY isCreatingChanged)
    Q_PROPERTY(bool bannerDismissed READ bannerDismissed NOTIFY bannerDismissedChanged)
    Q_PROPERTY(bool showWeekends READ showWeekends NOTIFY stateChanged)

public:
    struct Arguments {
        PatientWithDetails patient;
        std::optional<PrescriptionWithDetails> prescription;
        bool autoConfirmFirstSuggestion = false;
        // The prescription was created just before: the planner preselects its suggested appointments
        // (they become confirmed slots once, when first found).
        bool preselectSuggestions = false;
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

        // The suggestion run: the finder, the booked appointments (patient from Monday of this week,
        // therapist from now, each for that many weeks), the practice's meetings and one therapist's
        // absences, working hours and shifts. A missing source reads as nothing.
        const AppointmentFinderPreviewService* finder = nullptr;
        std::function<QCoro::Task<std::vector<Appointment>>(qint64 patientId, int weeks)> patientAppointments;
        std::function<QCoro::Task<std::vector<Appointment>>(qint64 therapistId, int weeks)> therapistAppointments;
        std::function<QCoro::Task<std::vector<TherapistMeeting>>()> meetings;
        std::function<QCoro::Task<TherapistSchedule>(qint64 therapistId)> therapistSchedule;

        // The typed availability: its parser, the log of AI inputs and the debounce timers (the
        // application's timers when none).
        AppointmentSuggestionsService* availabilityParser = nullptr;
        AiInputLogService* aiInputLog = nullptr;
        TimerSource* timers = nullptr;

        // Storing the appointments and everything around them.
        UniversalEntityService* entities = nullptr;
        UniversalAssociationService* links = nullptr;
        db::AppDatabase* database = nullptr;
        OfficeService* officeService = nullptr;
        PermissionService* permissions = nullptr;
        TrackingService* tracking = nullptr;
        BackendClient* backend = nullptr;
        // The revenue of the current year without prescription; a failure is thrown.
        std::function<QCoro::Task<SmallBusinessUsage>()> smallBusinessUsage;
        // The practice's messaging switch (on when none).
        std::function<bool()> messagingEnabled;
        // The application's top-level view: toasts that may outlive the planner.
        std::function<QObject*()> rootContext;

        // The create action's questions, with their texts: "Vorschläge übernehmen?" (true on confirm) and
        // "Offene Vorschläge"; none answers no and cancel.
        std::function<QCoro::Task<bool>(QString message)> confirmTakeSuggestions;
        std::function<QCoro::Task<SuggestionChoice>(QString message)> askOpenSuggestions;
        // Closes the planner after a creation, from the page's view.
        std::function<void(QObject* context)> closePlanner;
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
    bool isCreating() const { return m_isCreating; }
    bool bannerDismissed() const { return m_bannerDismissed; }
    // Saturday and Sunday are shown and offered.
    bool showWeekends() const;
    bool isOneTime() const;

    // The preview of the last suggestion run, one event per clipped entry.
    const TimelineEventStore<PreviewCalendarEvent>& previewEvents() const { return m_previewEvents; }
    TimelineEventStore<PreviewCalendarEvent>& previewEvents() { return m_previewEvents; }
    const AvailabilityMap& activeAvailability() const { return m_activeAvailability; }
    const BlockedMap& activeBlocked() const { return m_activeBlocked; }
    const std::map<qint64, AvailabilityMap>& availabilityByPrescription() const { return m_availabilityByPrescription; }
    const std::map<qint64, BlockedMap>& blockedByPrescription() const { return m_blockedByPrescription; }

    // ---- Suggestions (add_appointment_suggestions.cpp)

    // Recomputes suggestions, pairing and preview for that many weeks (the shown weeks for none). Only
    // the latest run started writes its results.
    QCoro::Task<void> updateSuggestions(std::optional<int> weeks = std::nullopt);
    QCoro::Task<void> loadMoreWeeks();
    QCoro::Task<PlanAvailability> computeAvailability(
        std::optional<int> amount, std::vector<ChosenSlot> ownConfirmed, std::optional<int> durationMinutes,
        std::vector<DateTimeRange> foreignConfirmed, std::vector<TherapistMeeting> meetings,
        std::vector<Appointment> patientAppointments, std::optional<qint64> prescriptionId, DateTimeRange window,
        std::vector<Therapist> therapists, std::optional<int> timesPerWeek, int weekInterval, int weeks);
    static std::vector<Pair> standalonePairs(const AvailabilityMap& cut, int durationMinutes, int remaining,
                                             const std::vector<DateTimeRange>& occupied,
                                             const std::vector<DateTimeRange>& suggestions,
                                             const std::vector<Therapist>& therapists);

    // ---- Typed availability (add_appointment_suggestions.cpp)

    // Stores the text on the patient, logs it and parses it (also with the AI parser).
    QCoro::Task<void> submitAvailability();

    // ---- Edits (add_appointment_plan_edits.cpp)

    void selectPatient(const PatientWithDetails& details);
    void selectFrequency(AppointmentFrequency frequency);
    void selectAmount(AppointmentsAmount amount);
    void selectDuration(int minutes);
    void selectTreatment(const Treatment& treatment, bool selected);
    void selectTherapist(const Therapist& therapist);
    // Adds a therapist at the lowest priority or removes one.
    void toggleTherapist(const Therapist& therapist, bool selected);
    void activatePlan(int index, std::optional<qint64> prescriptionId = std::nullopt);
    int resolvePlanIndex(int index, std::optional<qint64> prescriptionId) const;
    void switchPlanPrescription(int index, const PrescriptionWithDetails& prescription,
                                std::optional<qint64> prescriptionId = std::nullopt);
    void movePlan(int index, int step, std::optional<qint64> prescriptionId = std::nullopt);
    void setPairAppointments(bool value);
    void dismissBanner();

    // ---- Confirmed slots (add_appointment_plan_edits.cpp)

    // The therapist of a new slot of the plan of that prescription (the active plan for none).
    std::optional<Therapist> therapistForSlot(const DateTimeRange& range,
                                              std::optional<qint64> prescriptionId = std::nullopt) const;
    void addToConfirmed(const DateTimeRange& range, std::optional<qint64> prescriptionId = std::nullopt);
    void rescheduleConfirmed(const DateTimeRange& oldRange, const DateTimeRange& newRange);
    void removeFromConfirmed(const DateTimeRange& range);
    // Every open suggestion (and paired suggestion) becomes a confirmed slot.
    void confirmAll(bool silent = false);

    // ---- Creating (add_appointment_create.cpp)

    // The create action: settles the open suggestions with the user, creates and closes the planner.
    QCoro::Task<bool> handleCreate();
    // Checks and creates every confirmed slot in one batch; true when the appointments stand.
    QCoro::Task<bool> createAppointments();
    // The first confirmed slot that collides with a booked appointment or an earlier slot of its therapist.
    QCoro::Task<std::optional<FinderSlot>> findOccupiedSlot(std::vector<FinderSlot> slots);
    QCoro::Task<bool> deleteWaitlistEntry();
    // The treatments to link for a slot of that prescription.
    std::vector<Treatment> treatmentsFor(std::optional<qint64> prescriptionId) const;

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
    void startSubmitAvailability();
    void startSuggestions();
    void logAiInput(const QString& text);
    void setCreating(bool creating);
    TimerSource& timers() const;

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
    bool m_preselectSuggestions = false;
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
    // Counts the suggestion runs started; a run writes only while it is the latest.
    quint64 m_suggestionGeneration = 0;
    TimelineEventStore<PreviewCalendarEvent> m_previewEvents;
    Subscription m_typingTimer;
    Subscription m_aiInputLogTimer;
    std::optional<QString> m_lastTypedAvailability;
    bool m_isCreating = false;
    bool m_creationRunning = false;
    bool m_bannerDismissed = false;

Q_SIGNALS:
    void isCreatingChanged();
    void bannerDismissedChanged();
};

}  // namespace halvex
