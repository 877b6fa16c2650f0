// The planner's plan edits and confirmed slots.
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"

#include "data/services/toast/toast_service.h"

#include <algorithm>

namespace halvex {

namespace {

template <typename T>
std::vector<T> copyOf(std::span<const T> s) {
    return {s.begin(), s.end()};
}

std::vector<qint64> prescriptionIds(const std::vector<FinderPlan>& plans) {
    std::vector<qint64> out;
    for (const FinderPlan& p : plans)
        if (p.prescriptionId()) out.push_back(*p.prescriptionId());
    return out;
}

}  // namespace

// ---- Plans

void AddAppointmentViewModel::toggleTherapist(const Therapist& therapist, bool selected) {
    std::vector<Therapist> list = copyOf(state().selectedTherapists());
    std::erase_if(list, [&](const Therapist& t) { return t.id == therapist.id; });
    if (selected) list.push_back(therapist);
    setTherapists(std::move(list));
}

int AddAppointmentViewModel::resolvePlanIndex(int index, std::optional<qint64> prescriptionId) const {
    const std::span<const FinderPlan> plans = state().plans();
    if (prescriptionId) {
        for (std::size_t i = 0; i < plans.size(); ++i)
            if (plans[i].prescriptionId() == prescriptionId) return int(i);
        return -1;
    }
    return index >= 0 && index < int(plans.size()) ? index : -1;
}

void AddAppointmentViewModel::activatePlan(int index, std::optional<qint64> prescriptionId) {
    const int i = resolvePlanIndex(index, prescriptionId);
    if (i < 0 || i == state().activePlanIndex()) return;
    std::vector<FinderPlan> plans = copyOf(state().plans());
    const int current = state().activePlanIndex();
    if (auto snapshot = activePlanSnapshot(); snapshot && current >= 0 && current < int(plans.size()))
        plans[std::size_t(current)] = *snapshot;
    const FinderPlan target = plans[std::size_t(i)];
    std::vector<Therapist> therapists = copyOf(target.selectedTherapists());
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

void AddAppointmentViewModel::switchPlanPrescription(int index, const PrescriptionWithDetails& prescription,
                                                     std::optional<qint64> prescriptionId) {
    const int i = resolvePlanIndex(index, prescriptionId);
    if (i < 0) return;
    const bool isActive = i == state().activePlanIndex();
    std::vector<FinderPlan> plans = copyOf(state().plans());
    const std::optional<FinderPlan> snapshot = isActive ? activePlanSnapshot() : std::nullopt;
    const FinderPlan base = snapshot ? *snapshot : plans[std::size_t(i)];
    const FinderPlan defaults = defaultPlanFor(prescription);
    const FinderPlan plan(prescription, copyOf(base.selectedTherapists()), base.selectedFrequency(), defaults.selectedAmount(),
                          defaults.selectedDuration(), copyOf(defaults.selectedTreatments()));
    plans[std::size_t(i)] = plan;
    AddAppointmentStateChanges c{.plans = plans};
    if (!state().planOrder().empty()) c.planOrder = prescriptionIds(plans);
    setState(state().copyWith(std::move(c)));
    if (isActive)
        setState(state().copyWith({.selectedAmount = plan.selectedAmount(),
                                   .selectedDuration = plan.selectedDuration(),
                                   .selectedTreatments = copyOf(plan.selectedTreatments()),
                                   .selectedPrescription = prescription}));
    startSuggestions();
}

void AddAppointmentViewModel::movePlan(int index, int step, std::optional<qint64> prescriptionId) {
    const int count = int(state().plans().size());
    const int i = resolvePlanIndex(index, prescriptionId);
    if (i < 0 || i >= count) return;
    const int j = i + step;
    if (j < 0 || j >= count) return;
    std::vector<FinderPlan> plans = copyOf(state().plans());
    const int current = state().activePlanIndex();
    if (auto snapshot = activePlanSnapshot(); snapshot && current >= 0 && current < count)
        plans[std::size_t(current)] = *snapshot;
    const FinderPlan moved = plans[std::size_t(i)];
    plans.erase(plans.begin() + i);
    plans.insert(plans.begin() + j, moved);
    const std::optional<qint64> activeId =
        state().selectedPrescription() ? state().selectedPrescription()->prescription.id : std::nullopt;
    int activeIndex = 0;
    for (std::size_t k = 0; k < plans.size(); ++k)
        if (activeId && plans[k].prescriptionId() == activeId) {
            activeIndex = int(k);
            break;
        }
    setState(state().copyWith({.plans = plans, .activePlanIndex = activeIndex, .planOrder = prescriptionIds(plans)}));
    if (j == 0 && moved.prescriptionId() && moved.prescriptionId() != activeId)
        activatePlan(0, moved.prescriptionId());
    else
        startSuggestions();
}

void AddAppointmentViewModel::setPairAppointments(bool value) {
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
    const auto it = std::find_if(slots.begin(), slots.end(), [&](const FinderSlot& s) { return s.range == range; });
    if (it != slots.end()) slots.erase(it);
    setState(state().copyWith({.confirmedSlots = std::move(slots)}));
    startSuggestions();
}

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
