// The planner's edits (patient, frequency, amount, duration, treatments, plans) and its confirmed slots.
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"

#include "data/services/preferences/preferences.h"
#include "data/services/toast/toast_service.h"

#include <algorithm>

namespace halvex {

namespace {

// Prefix of the preference key that holds one patient's last chosen frequency. The patient id is
// appended, so id 42 reads and writes add_appt_frequency_42. Changing the prefix orphans the
// values already stored.
const QString kFrequencyKeyPrefix = u"add_appt_frequency_"_qs;

// The state hands out its lists as read-only spans, so an edit works on an owned copy and then
// moves that copy into the next state.
template <typename T>
std::vector<T> copyOf(std::span<const T> s) {
    return {s.begin(), s.end()};
}

// Plans whose prescription has no id are left out, so the result can be shorter than the plan list
// and its positions need not match plan indexes.
std::vector<qint64> prescriptionIds(const std::vector<FinderPlan>& plans) {
    std::vector<qint64> out;
    for (const FinderPlan& p : plans)
        if (p.prescriptionId()) out.push_back(*p.prescriptionId());
    return out;
}

}  // namespace

// ---- Edits

void AddAppointmentViewModel::selectPatient(const PatientWithDetails& details) {
    // An inactive therapist is dropped here, which leaves both the single selection and the list
    // empty rather than preselecting someone inactive.
    std::optional<Therapist> therapist = details.therapist;
    if (therapist && !therapist->active) therapist.reset();
    std::vector<Therapist> selection;
    if (therapist) selection.push_back(*therapist);
    setState(state().copyWith({.selectedPatient = details.patient,
                               .selectedTherapist = therapist,
                               .selectedTherapists = std::move(selection)}));
    // Runs after setState because it works on the state that now holds the new patient and
    // therapist.
    applySelectableTherapists();
    QString text;
    // A non-empty initial availability wins over the one stored with the patient. If neither
    // exists the text becomes empty, which also clears what an earlier patient left in the field.
    if (m_initialAvailability && !m_initialAvailability->isEmpty())
        text = *m_initialAvailability;
    else
        text = details.patient.availability.value_or(QString());
    m_availability->setText(text);
    if (!text.isEmpty()) {
        // Marked as committed before submitting, so a later afterPlanEdit does not submit the same
        // text a second time.
        setState(state().copyWith({.availabilityCommited = true}));
        startSubmitAvailability();
    }
    updateWorkingHours();
    startSuggestions();
}

// Reads the frequency saved for this patient and falls back to once a week without a patient,
// without preferences or when reading or parsing throws. The result goes through selectFrequency,
// so it takes the same path as a choice made by hand, including the save and the new suggestions.
void AddAppointmentViewModel::loadInitialFrequency(std::optional<qint64> patientId) {
    AppointmentFrequency frequency = AppointmentFrequency::weeklyOnce;
    if (patientId && m_deps.preferences) {
        try {
            frequency = appointmentFrequencyFromName(m_deps.preferences->getString(kFrequencyKeyPrefix + QString::number(*patientId)));
        } catch (...) {
            frequency = AppointmentFrequency::weeklyOnce;
        }
    }
    selectFrequency(frequency);
}

void AddAppointmentViewModel::selectFrequency(AppointmentFrequency frequency) {
    setState(state().copyWith({.selectedFrequency = frequency}));
    persistFrequency(frequency);
    afterPlanEdit();
}

// Saves under the patient held in the state, so selectPatient has to come first. Without a patient
// id or preferences it does nothing. A failed write is swallowed because the choice already stands
// in the state and only the remembered value is lost.
void AddAppointmentViewModel::persistFrequency(AppointmentFrequency frequency) {
    const auto& patient = state().selectedPatient();
    if (!patient || !patient->id || !m_deps.preferences) return;
    try {
        m_deps.preferences->setString(kFrequencyKeyPrefix + QString::number(*patient->id), enumName(frequency));
    } catch (...) {
    }
}

void AddAppointmentViewModel::selectAmount(AppointmentsAmount amount) {
    setState(state().copyWith({.selectedAmount = amount}));
    afterPlanEdit();
}

// Shared tail of the frequency and amount edits. Availability text that was typed but not yet
// committed is submitted first, and the suggestions are then restarted in either case.
void AddAppointmentViewModel::afterPlanEdit() {
    if (!state().availabilityCommited() && !m_availability->text().isEmpty()) startSubmitAvailability();
    startSuggestions();
}

void AddAppointmentViewModel::selectDuration(int minutes) {
    setState(state().copyWith({.selectedDuration = minutes}));
    startSuggestions();
}

// Derives the duration from the treatments in the state, so callers must store the new treatment
// list before calling it. It overwrites a duration picked by hand and leaves restarting the
// suggestions to the caller.
void AddAppointmentViewModel::applyDurationPreset() {
    setState(state().copyWith({.selectedDuration = resolvePresetDuration(state().selectedTreatments())}));
}

// Treatments are matched by id: selecting one that is already in the list adds no duplicate, and
// deselecting one that is absent changes nothing in the list. Either way the duration preset is
// applied again before the suggestions start, so they use the new length.
void AddAppointmentViewModel::selectTreatment(const Treatment& treatment, bool selected) {
    std::vector<Treatment> list = copyOf(state().selectedTreatments());
    if (selected) {
        if (std::none_of(list.begin(), list.end(), [&](const Treatment& t) { return t.id == treatment.id; }))
            list.push_back(treatment);
    } else {
        std::erase_if(list, [&](const Treatment& t) { return t.id == treatment.id; });
    }
    setState(state().copyWith({.selectedTreatments = std::move(list)}));
    applyDurationPreset();
    startSuggestions();
}

// ---- Plans

void AddAppointmentViewModel::toggleTherapist(const Therapist& therapist, bool selected) {
    std::vector<Therapist> list = copyOf(state().selectedTherapists());
    // Removing first keeps the list free of duplicates, but it also moves a reselected therapist
    // to the end: selecting A in [A, B] gives [B, A]. The order matters because activatePlan takes
    // the first entry as the selected therapist.
    std::erase_if(list, [&](const Therapist& t) { return t.id == therapist.id; });
    if (selected) list.push_back(therapist);
    setTherapists(std::move(list));
}

// A given prescription id takes precedence over the index and still finds the plan after a
// reorder. If no plan carries that id the result is -1, with no fallback to the index. Without an
// id, the index is returned only when it lies inside the plan list.
int AddAppointmentViewModel::resolvePlanIndex(int index, std::optional<qint64> prescriptionId) const {
    const std::span<const FinderPlan> plans = state().plans();
    if (prescriptionId) {
        for (std::size_t i = 0; i < plans.size(); ++i)
            if (plans[i].prescriptionId() == prescriptionId) return int(i);
        return -1;
    }
    return index >= 0 && index < int(plans.size()) ? index : -1;
}

// Edits to the active plan live in the state's own fields, not in the plan list. Switching
// therefore writes them back into the old plan's entry, loads the target's values into those
// fields and moves the active index, all but the write-back in a single setState.
void AddAppointmentViewModel::activatePlan(int index, std::optional<qint64> prescriptionId) {
    const int i = resolvePlanIndex(index, prescriptionId);
    // An unknown plan or the one already active ends here, so nothing is reloaded or recalculated.
    if (i < 0 || i == state().activePlanIndex()) return;
    std::vector<FinderPlan> plans = copyOf(state().plans());
    const int current = state().activePlanIndex();
    if (auto snapshot = activePlanSnapshot(); snapshot && current >= 0 && current < int(plans.size()))
        plans[std::size_t(current)] = *snapshot;
    // Copied by value because the plan list is moved into the new state below while the target's
    // fields are still being read.
    const FinderPlan target = plans[std::size_t(i)];
    std::vector<Therapist> therapists = copyOf(target.selectedTherapists());
    // Taken before the list is moved into the state. An empty list passes nullopt explicitly, and
    // both branches name CopyArg so that the conditional has one type.
    const CopyArg<Therapist> first = therapists.empty() ? CopyArg<Therapist>(std::nullopt) : CopyArg<Therapist>(therapists.front());
    setState(state().copyWith({.selectedTherapist = first,
                               .selectedTherapists = std::move(therapists),
                               .selectedFrequency = target.selectedFrequency(),
                               .selectedAmount = target.selectedAmount(),
                               .selectedDuration = target.selectedDuration(),
                               .selectedTreatments = copyOf(target.selectedTreatments()),
                               .selectedPrescription = target.prescription(),
                               .plans = std::move(plans),
                               .activePlanIndex = i}));
    applySelectableTherapists();
    updateWorkingHours();
    startSuggestions();
}

// Puts another prescription into a plan's place. Therapists and frequency are kept from the plan,
// while amount, duration and treatments come from the defaults of the new prescription.
void AddAppointmentViewModel::switchPlanPrescription(int index, const PrescriptionWithDetails& prescription,
                                                     std::optional<qint64> prescriptionId) {
    const int i = resolvePlanIndex(index, prescriptionId);
    if (i < 0) return;
    const bool isActive = i == state().activePlanIndex();
    std::vector<FinderPlan> plans = copyOf(state().plans());
    // For the active plan the snapshot is the base, since its entry in the list may lag behind the
    // edits held in the state.
    const std::optional<FinderPlan> snapshot = isActive ? activePlanSnapshot() : std::nullopt;
    const FinderPlan base = snapshot ? *snapshot : plans[std::size_t(i)];
    const FinderPlan defaults = defaultPlanFor(prescription);
    const FinderPlan plan(prescription, copyOf(base.selectedTherapists()), base.selectedFrequency(), defaults.selectedAmount(),
                          defaults.selectedDuration(), copyOf(defaults.selectedTreatments()));
    plans[std::size_t(i)] = plan;
    AddAppointmentStateChanges c{.plans = plans};
    // The order is refreshed only if one already exists, so a switch alone does not create one. It
    // has to be rebuilt because the old prescription id has left the list.
    if (!state().planOrder().empty()) c.planOrder = prescriptionIds(plans);
    setState(state().copyWith(std::move(c)));
    // The active plan is mirrored in the state's own fields, so the values that changed must be
    // copied there too. Therapists and frequency were carried over and need no update.
    if (isActive)
        setState(state().copyWith({.selectedAmount = plan.selectedAmount(),
                                   .selectedDuration = plan.selectedDuration(),
                                   .selectedTreatments = copyOf(plan.selectedTreatments()),
                                   .selectedPrescription = prescription}));
    startSuggestions();
}

// Moves a plan by step positions, negative towards the top. A target outside the list is ignored,
// not clamped.
void AddAppointmentViewModel::movePlan(int index, int step, std::optional<qint64> prescriptionId) {
    const int count = int(state().plans().size());
    const int i = resolvePlanIndex(index, prescriptionId);
    if (i < 0 || i >= count) return;
    const int j = i + step;
    if (j < 0 || j >= count) return;
    std::vector<FinderPlan> plans = copyOf(state().plans());
    const int current = state().activePlanIndex();
    // The active plan's pending edits are stored in its entry before the reorder, while the
    // current index still points at it.
    if (auto snapshot = activePlanSnapshot(); snapshot && current >= 0 && current < count)
        plans[std::size_t(current)] = *snapshot;
    const FinderPlan moved = plans[std::size_t(i)];
    // j is the position in the list after the removal, which makes one insert work in both
    // directions. With [A, B, C], moving C by -1 gives [A, B] and then [A, C, B]; moving A by 1
    // gives [B, C] and then [B, A, C].
    plans.erase(plans.begin() + i);
    plans.insert(plans.begin() + j, moved);
    // The active plan is found again by prescription id, because the erase and insert may have
    // shifted its index. Without a match the index becomes 0.
    const std::optional<qint64> activeId =
        state().selectedPrescription() ? state().selectedPrescription()->prescription.id : std::nullopt;
    int activeIndex = 0;
    for (std::size_t k = 0; k < plans.size(); ++k)
        if (activeId && plans[k].prescriptionId() == activeId) {
            activeIndex = int(k);
            break;
        }
    setState(state().copyWith({.plans = plans, .activePlanIndex = activeIndex, .planOrder = prescriptionIds(plans)}));
    // Another plan that reaches the top becomes the active one. Any other move leaves the active
    // plan as it is and just refreshes the suggestions.
    if (j == 0 && moved.prescriptionId() && moved.prescriptionId() != activeId)
        activatePlan(0, moved.prescriptionId());
    else
        startSuggestions();
}

void AddAppointmentViewModel::setPairAppointments(bool value) {
    // An unchanged value returns early and spares a new suggestion run.
    if (state().pairAppointments() == value) return;
    setState(state().copyWith({.pairAppointments = value}));
    startSuggestions();
}

void AddAppointmentViewModel::dismissBanner() {
    if (m_bannerDismissed) return;
    m_bannerDismissed = true;
    Q_EMIT bannerDismissedChanged();
}

// ---- Confirmed slots

std::optional<FinderPlan> AddAppointmentViewModel::inactivePlanFor(std::optional<qint64> prescriptionId) const {
    if (!prescriptionId) return std::nullopt;
    const auto& selected = state().selectedPrescription();
    if (selected && selected->prescription.id == prescriptionId) return std::nullopt;
    for (const FinderPlan& plan : state().plans())
        if (plan.prescriptionId() == prescriptionId) return plan;
    return std::nullopt;
}

std::vector<Therapist> AddAppointmentViewModel::orderedTherapistsFor(std::optional<qint64> prescriptionId) const {
    if (auto plan = inactivePlanFor(prescriptionId)) return copyOf(plan->selectedTherapists());
    return copyOf(state().selectedTherapists());
}

const AvailabilityMap& AddAppointmentViewModel::availableFor(std::optional<qint64> prescriptionId) const {
    // A reference is returned, so a prescription without an entry needs an empty map that outlives
    // the call. The id can be dereferenced below because inactivePlanFor yields a plan only for an
    // id that is set.
    static const AvailabilityMap none;
    if (!inactivePlanFor(prescriptionId)) return m_activeAvailability;
    auto it = m_availabilityByPrescription.find(*prescriptionId);
    return it == m_availabilityByPrescription.end() ? none : it->second;
}

const BlockedMap& AddAppointmentViewModel::blockedFor(std::optional<qint64> prescriptionId) const {
    static const BlockedMap none;
    if (!inactivePlanFor(prescriptionId)) return m_activeBlocked;
    auto it = m_blockedByPrescription.find(*prescriptionId);
    return it == m_blockedByPrescription.end() ? none : it->second;
}

// Therapists, availability and blocked times are all looked up with the same id, so they describe
// the same plan.
std::optional<Therapist> AddAppointmentViewModel::therapistForSlot(const DateTimeRange& range,
                                                                   std::optional<qint64> prescriptionId) const {
    return resolveTherapistForSlot(range, orderedTherapistsFor(prescriptionId), availableFor(prescriptionId),
                                   blockedFor(prescriptionId));
}

void AddAppointmentViewModel::addToConfirmed(const DateTimeRange& range, std::optional<qint64> prescriptionId) {
    const std::optional<FinderPlan> plan = inactivePlanFor(prescriptionId);
    std::optional<Therapist> therapist = therapistForSlot(range, prescriptionId);
    // If no therapist can be resolved for the range, the slot still goes to the plan's first
    // therapist, or to the selected one for the active plan.
    if (!therapist) {
        if (!plan)
            therapist = state().selectedTherapist();
        else if (!plan->selectedTherapists().empty())
            therapist = plan->selectedTherapists().front();
    }
    if (!therapist) return;
    std::optional<PrescriptionWithDetails> prescription = plan ? std::optional(plan->prescription()) : state().selectedPrescription();
    std::vector<FinderSlot> slots = copyOf(state().confirmedSlots());
    slots.push_back({range, *therapist, std::move(prescription)});
    setState(state().copyWith({.confirmedSlots = std::move(slots)}));
    startSuggestions();
}

// Slots are matched by their exact range, and the first match is replaced in place with its
// prescription kept. If none matches, the new range is added as a slot of the active plan.
void AddAppointmentViewModel::rescheduleConfirmed(const DateTimeRange& oldRange, const DateTimeRange& newRange) {
    std::vector<FinderSlot> slots = copyOf(state().confirmedSlots());
    const auto it = std::find_if(slots.begin(), slots.end(), [&](const FinderSlot& s) { return s.range == oldRange; });
    if (it == slots.end()) {
        std::optional<Therapist> therapist = therapistForSlot(newRange);
        if (!therapist) therapist = state().selectedTherapist();
        if (!therapist) return;
        slots.push_back({newRange, *therapist, state().selectedPrescription()});
    } else {
        const std::optional<qint64> id = it->prescription ? it->prescription->prescription.id : std::nullopt;
        // The lookups use the slot's own prescription, so a slot of an inactive plan is checked
        // against that plan's therapists. Without a result the method returns, and the confirmed
        // slot stays unchanged because only the local copy was touched.
        const std::optional<Therapist> therapist =
            therapistForDroppedSlot(newRange, it->therapist, orderedTherapistsFor(id), availableFor(id), blockedFor(id));
        if (!therapist) return;
        *it = FinderSlot{newRange, *therapist, it->prescription};
    }
    setState(state().copyWith({.confirmedSlots = std::move(slots)}));
    startSuggestions();
}

void AddAppointmentViewModel::removeFromConfirmed(const DateTimeRange& range) {
    std::vector<FinderSlot> slots = copyOf(state().confirmedSlots());
    // At most one slot is removed, the first with this range. The suggestions restart even if none
    // was found.
    const auto it = std::find_if(slots.begin(), slots.end(), [&](const FinderSlot& s) { return s.range == range; });
    if (it != slots.end()) slots.erase(it);
    setState(state().copyWith({.confirmedSlots = std::move(slots)}));
    startSuggestions();
}

// Takes over all open suggestions behind the slots already confirmed. Plain suggestions are bare
// ranges and get the selected therapist and prescription, while paired ones are complete slots and
// are copied as they are. Nothing is taken without a selected therapist.
void AddAppointmentViewModel::confirmAll(bool silent) {
    const std::optional<Therapist> therapist = state().selectedTherapist();
    if (!therapist) return;
    std::vector<FinderSlot> slots = copyOf(state().confirmedSlots());
    for (const DateTimeRange& r : state().suggestions()) slots.push_back({r, *therapist, state().selectedPrescription()});
    for (const FinderSlot& s : state().pairedSuggestions()) slots.push_back(s);
    setState(state().copyWith({.confirmedSlots = std::move(slots)}));
    startSuggestions();
    if (!silent) toast().logInfo(context(), u"Terminvorschläge übernommen."_qs);
}

}  // namespace halvex
