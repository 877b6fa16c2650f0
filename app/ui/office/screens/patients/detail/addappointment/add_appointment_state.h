/*
 * Holds the planner screen as plain values that are replaced, not edited. The view model reads a
 * state through const getters, describes a change in AddAppointmentStateChanges and stores the new
 * state that copyWith returns; plans work the same way through their Changes. CopyArg marks the
 * fields that can be emptied, std::optional the ones that can only be kept or replaced. List
 * getters hand out spans into the object, so they last only as long as the state they came from,
 * and code that waits needs its own copies.
 */
#pragma once

#include "core/date_time_range.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/treatment.h"
#include "data/entities/enums/appointment_enums.h"
#include "data/entities/row/copy_arg.h"

#include <QObject>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace halvex {

// A confirmed or paired slot: a time range, the therapist who takes it and the prescription it
// belongs to.
struct FinderSlot {
    DateTimeRange range;
    Therapist therapist;
    // None for a slot without a prescription; updateSuggestions matches slots to plans by the id
    // inside.
    std::optional<PrescriptionWithDetails> prescription;
    friend bool operator==(const FinderSlot&, const FinderSlot&) = default;
};

// The choices of one prescription being planned.
class FinderPlan {
public:
    struct Changes {
        std::optional<PrescriptionWithDetails> prescription;
        std::optional<std::vector<Therapist>> selectedTherapists;
        CopyArg<AppointmentFrequency> selectedFrequency;
        CopyArg<AppointmentsAmount> selectedAmount;
        CopyArg<int> selectedDuration;
        std::optional<std::vector<Treatment>> selectedTreatments;
    };

    FinderPlan(PrescriptionWithDetails prescription, std::vector<Therapist> selectedTherapists,
               std::optional<AppointmentFrequency> selectedFrequency, std::optional<AppointmentsAmount> selectedAmount,
               std::optional<int> selectedDuration, std::vector<Treatment> selectedTreatments);

    const PrescriptionWithDetails& prescription() const { return m_prescription; }
    // None while the prescription has no id. updateSuggestions passes over such a plan, because
    // its result maps are keyed by this id.
    std::optional<qint64> prescriptionId() const { return m_prescription.prescription.id; }
    // Points into this plan: a span taken from a temporary copy dangles once the statement ends.
    std::span<const Therapist> selectedTherapists() const { return m_selectedTherapists; }
    std::optional<AppointmentFrequency> selectedFrequency() const { return m_selectedFrequency; }
    std::optional<AppointmentsAmount> selectedAmount() const { return m_selectedAmount; }
    std::optional<int> selectedDuration() const { return m_selectedDuration; }
    std::span<const Treatment> selectedTreatments() const { return m_selectedTreatments; }

    // Left out keeps a field; for frequency, amount and duration an explicit none clears it.
    FinderPlan copyWith(Changes c) const;
    std::size_t hash() const;
    friend bool operator==(const FinderPlan&, const FinderPlan&) = default;

private:
    PrescriptionWithDetails m_prescription;
    // The order matters: the first one with an id supplies the plan's suggestions, later ones add
    // free time.
    std::vector<Therapist> m_selectedTherapists;
    std::optional<AppointmentFrequency> m_selectedFrequency;
    std::optional<AppointmentsAmount> m_selectedAmount;
    // Minutes. None makes the pairing take the active plan's duration, and 60 when that is missing
    // too.
    std::optional<int> m_selectedDuration;
    std::vector<Treatment> m_selectedTreatments;
};

// One plan as a column of the multi-week view; built anew on every read.
struct FinderColumnPlan {
    std::optional<qint64> prescriptionId;
    Therapist therapist;
    std::vector<Therapist> fallbackTherapists;
    int durationMinutes = 60;
};

// The changes of one AddAppointmentState::copyWith. Nullable fields (CopyArg) are cleared by an explicit
// none; every other field keeps its value when left out or given as none.
struct AddAppointmentStateChanges {
    std::optional<bool> loading;
    CopyArg<Patient> selectedPatient;
    std::optional<std::vector<Therapist>> therapists;
    CopyArg<Therapist> selectedTherapist;
    std::optional<std::vector<Therapist>> selectedTherapists;
    CopyArg<AppointmentFrequency> selectedFrequency;
    CopyArg<AppointmentsAmount> selectedAmount;
    CopyArg<int> selectedDuration;
    // Left out, none and an empty list are three different requests: keep the old times, drop them
    // as unknown, or state that there are none.
    CopyArg<std::vector<DateTimeRange>> availableSlots;
    std::optional<std::vector<FinderSlot>> confirmedSlots;
    std::optional<std::vector<DateTimeRange>> suggestions;
    std::optional<std::vector<FinderSlot>> pairedSuggestions;
    std::optional<int> slotLength;
    std::optional<int> showWeeks;
    std::optional<bool> availabilityCommited;
    std::optional<int> openingHour;
    std::optional<int> closingHour;
    std::optional<std::vector<Treatment>> treatments;
    std::optional<std::vector<Treatment>> selectedTreatments;
    CopyArg<PrescriptionWithDetails> selectedPrescription;
    std::optional<std::vector<FinderPlan>> plans;
    std::optional<int> activePlanIndex;
    std::optional<bool> pairAppointments;
    std::optional<std::vector<qint64>> planOrder;
};

// The appointment planner's screen state: the active plan in its own fields, the other plans in
// `plans`, the confirmed slots and the computed suggestions. Lists are read-only views.
class AddAppointmentState {
    // A value type without signals: the properties have no NOTIFY, so a binding sees a change only
    // when the owner announces a new state.
    Q_GADGET
    Q_PROPERTY(bool loading READ loading)
    Q_PROPERTY(int slotLength READ slotLength)
    Q_PROPERTY(int showWeeks READ showWeeks)
    Q_PROPERTY(bool availabilityCommited READ availabilityCommited)
    Q_PROPERTY(int openingHour READ openingHour)
    Q_PROPERTY(int closingHour READ closingHour)
    Q_PROPERTY(int activePlanIndex READ activePlanIndex)
    Q_PROPERTY(bool pairAppointments READ pairAppointments)
    Q_PROPERTY(int planCount READ planCount)
    Q_PROPERTY(int confirmedCount READ confirmedCount)
public:
    AddAppointmentState() = default;

    bool loading() const { return m_loading; }
    const std::optional<Patient>& selectedPatient() const { return m_selectedPatient; }
    std::span<const Therapist> therapists() const { return m_therapists; }
    const std::optional<Therapist>& selectedTherapist() const { return m_selectedTherapist; }
    std::span<const Therapist> selectedTherapists() const { return m_selectedTherapists; }
    std::optional<AppointmentFrequency> selectedFrequency() const { return m_selectedFrequency; }
    std::optional<AppointmentsAmount> selectedAmount() const { return m_selectedAmount; }
    std::optional<int> selectedDuration() const { return m_selectedDuration; }
    const std::optional<std::vector<DateTimeRange>>& availableSlots() const { return m_availableSlots; }
    std::span<const FinderSlot> confirmedSlots() const { return m_confirmedSlots; }
    std::span<const DateTimeRange> suggestions() const { return m_suggestions; }
    std::span<const FinderSlot> pairedSuggestions() const { return m_pairedSuggestions; }
    int slotLength() const { return m_slotLength; }
    int showWeeks() const { return m_showWeeks; }
    bool availabilityCommited() const { return m_availabilityCommited; }
    int openingHour() const { return m_openingHour; }
    int closingHour() const { return m_closingHour; }
    std::span<const Treatment> treatments() const { return m_treatments; }
    std::span<const Treatment> selectedTreatments() const { return m_selectedTreatments; }
    const std::optional<PrescriptionWithDetails>& selectedPrescription() const { return m_selectedPrescription; }
    std::span<const FinderPlan> plans() const { return m_plans; }
    int activePlanIndex() const { return m_activePlanIndex; }
    bool pairAppointments() const { return m_pairAppointments; }
    std::span<const qint64> planOrder() const { return m_planOrder; }
    int planCount() const { return int(m_plans.size()); }
    int confirmedCount() const { return int(m_confirmedSlots.size()); }

    AddAppointmentState copyWith(AddAppointmentStateChanges c) const;
    std::size_t hash() const;
    friend bool operator==(const AddAppointmentState&, const AddAppointmentState&) = default;

private:
    bool m_loading = false;
    std::optional<Patient> m_selectedPatient;
    std::vector<Therapist> m_therapists;
    // When set, showWeekends looks at this therapist alone; none makes it look at everyone loaded.
    std::optional<Therapist> m_selectedTherapist;
    std::vector<Therapist> m_selectedTherapists;
    std::optional<AppointmentFrequency> m_selectedFrequency;
    // Its count is the number of slots wanted; none counts as zero, so no further weeks are loaded
    // automatically.
    std::optional<AppointmentsAmount> m_selectedAmount;
    std::optional<int> m_selectedDuration;
    // None with a blank text lets the patient come at any time in the window, none with a text
    // gives no times, and an empty list gives no times either.
    std::optional<std::vector<DateTimeRange>> m_availableSlots;
    std::vector<FinderSlot> m_confirmedSlots;
    // Suggestions of the active plan; those of the other plans are in m_pairedSuggestions with
    // their prescriptions.
    std::vector<DateTimeRange> m_suggestions;
    std::vector<FinderSlot> m_pairedSuggestions;
    int m_slotLength = 20;
    // Grows in steps of 20 through loadMoreWeeks, which also parses the availability text again
    // for the longer span.
    int m_showWeeks = 20;
    bool m_availabilityCommited = false;
    // Both limits are whole hours of local time and only widen during a suggestion run; a closing
    // hour of 24 means the following midnight.
    int m_openingHour = 7;
    int m_closingHour = 18;
    std::vector<Treatment> m_treatments;
    std::vector<Treatment> m_selectedTreatments;
    std::optional<PrescriptionWithDetails> m_selectedPrescription;
    // May contain the active plan as well, which updateSuggestions skips by its id. More than one
    // entry makes it sort the confirmed slots by prescription.
    std::vector<FinderPlan> m_plans;
    int m_activePlanIndex = 0;
    // Chooses between pairSuggestions, which gets the active plan's slots as anchors, and
    // standalonePairs, which doesn't.
    bool m_pairAppointments = true;
    std::vector<qint64> m_planOrder;
};

}  // namespace halvex
