/*
 * Makes changed copies and hashes of the planner's values. A caller fills a change set, copyWith
 * copies the current object, writes the given fields into that copy and returns it, and the object
 * it was called on stays as it was. A hash starts from one field and folds the rest in through
 * mix, with an overload of `of` for each kind of value; a plan's hash feeds the state's. A field
 * added to either class needs its own line in copyWith and hash here, while equality, defaulted in
 * the header, follows by itself.
 */
#include "ui/office/screens/patients/detail/addappointment/add_appointment_state.h"

#include <QHash>

namespace halvex {

namespace {

// Folds v into seed. The old seed is shifted into the sum, so the result depends on the order of
// the calls as well as on the values.
void mix(std::size_t& seed, std::size_t v) { seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// Declared ahead of its definition because the record overloads below already hash optional ids
// and prescriptions.
template <typename T>
std::size_t of(const std::optional<T>& v);

std::size_t of(bool v) { return v ? 1231 : 1237; }
std::size_t of(int v) { return ::qHash(v); }
std::size_t of(qint64 v) { return ::qHash(v); }
std::size_t of(const QString& v) { return qHash(v); }
std::size_t of(const Timestamp& t) { return ::qHash(t.micros()); }
std::size_t of(const DateTimeRange& r) {
    std::size_t s = of(r.start);
    mix(s, of(r.end));
    return s;
}
template <typename E>
requires std::is_enum_v<E> std::size_t of(E e) { return ::qHash(int(e)); }
// Records hash by the fields that tell them apart; their equality still covers every field.
std::size_t of(const Patient& p) {
    std::size_t s = of(p.id);
    mix(s, of(p.firstName));
    mix(s, of(p.lastName));
    return s;
}
std::size_t of(const Therapist& t) {
    std::size_t s = of(t.id);
    mix(s, of(t.firstName));
    mix(s, of(t.active));
    return s;
}
std::size_t of(const Treatment& t) {
    std::size_t s = of(t.id);
    mix(s, of(t.name));
    mix(s, of(t.duration));
    return s;
}
std::size_t of(const PrescriptionWithDetails& p) {
    std::size_t s = of(p.prescription.id);
    // The lists count by length only: a prescription with 2 appointments that swaps one for
    // another keeps its hash, and only equality tells the two apart.
    mix(s, p.appointments.size());
    mix(s, p.treatments.size());
    return s;
}
std::size_t of(const FinderSlot& slot) {
    std::size_t s = of(slot.range);
    mix(s, of(slot.therapist));
    mix(s, of(slot.prescription));
    return s;
}
std::size_t of(const FinderPlan& p) { return p.hash(); }
template <typename T>
std::size_t of(const std::vector<T>& list) {
    // The length is the start value, so an empty list hashes to 0; the elements follow in list
    // order.
    std::size_t s = list.size();
    for (const T& x : list) mix(s, of(x));
    return s;
}
// Stands after the other overloads since `of(*v)` for a type such as int or qint64 finds only
// those declared before this template.
template <typename T>
std::size_t of(const std::optional<T>& v) {
    // The added 1 keeps a held value that hashes to 0 apart from none: an optional with an empty
    // list gives 1, an empty optional 0.
    return v ? of(*v) + 1 : 0;
}

}  // namespace

FinderPlan::FinderPlan(PrescriptionWithDetails prescription, std::vector<Therapist> selectedTherapists,
                       std::optional<AppointmentFrequency> selectedFrequency,
                       std::optional<AppointmentsAmount> selectedAmount, std::optional<int> selectedDuration,
                       std::vector<Treatment> selectedTreatments)
    : m_prescription(std::move(prescription)),
      m_selectedTherapists(std::move(selectedTherapists)),
      m_selectedFrequency(selectedFrequency),
      m_selectedAmount(selectedAmount),
      m_selectedDuration(selectedDuration),
      m_selectedTreatments(std::move(selectedTreatments)) {}

FinderPlan FinderPlan::copyWith(Changes c) const {
    FinderPlan p = *this;
    if (c.prescription) p.m_prescription = std::move(*c.prescription);
    // None keeps the copied list; an empty list is a value and replaces the old one.
    if (c.selectedTherapists) p.m_selectedTherapists = std::move(*c.selectedTherapists);
    // apply gets the old value and returns what the field becomes: the old value when left out,
    // none for an explicit none, otherwise the new value.
    p.m_selectedFrequency = c.selectedFrequency.apply(m_selectedFrequency);
    p.m_selectedAmount = c.selectedAmount.apply(m_selectedAmount);
    p.m_selectedDuration = c.selectedDuration.apply(m_selectedDuration);
    if (c.selectedTreatments) p.m_selectedTreatments = std::move(*c.selectedTreatments);
    return p;
}

std::size_t FinderPlan::hash() const {
    std::size_t s = of(m_prescription);
    mix(s, of(m_selectedTherapists));
    mix(s, of(m_selectedFrequency));
    mix(s, of(m_selectedAmount));
    mix(s, of(m_selectedDuration));
    mix(s, of(m_selectedTreatments));
    return s;
}

AddAppointmentState AddAppointmentState::copyWith(AddAppointmentStateChanges c) const {
    AddAppointmentState s = *this;
    if (c.loading) s.m_loading = *c.loading;
    s.m_selectedPatient = c.selectedPatient.apply(m_selectedPatient);
    if (c.therapists) s.m_therapists = std::move(*c.therapists);
    s.m_selectedTherapist = c.selectedTherapist.apply(m_selectedTherapist);
    if (c.selectedTherapists) s.m_selectedTherapists = std::move(*c.selectedTherapists);
    s.m_selectedFrequency = c.selectedFrequency.apply(m_selectedFrequency);
    s.m_selectedAmount = c.selectedAmount.apply(m_selectedAmount);
    s.m_selectedDuration = c.selectedDuration.apply(m_selectedDuration);
    s.m_availableSlots = c.availableSlots.apply(m_availableSlots);
    if (c.confirmedSlots) s.m_confirmedSlots = std::move(*c.confirmedSlots);
    if (c.suggestions) s.m_suggestions = std::move(*c.suggestions);
    if (c.pairedSuggestions) s.m_pairedSuggestions = std::move(*c.pairedSuggestions);
    if (c.slotLength) s.m_slotLength = *c.slotLength;
    if (c.showWeeks) s.m_showWeeks = *c.showWeeks;
    if (c.availabilityCommited) s.m_availabilityCommited = *c.availabilityCommited;
    if (c.openingHour) s.m_openingHour = *c.openingHour;
    if (c.closingHour) s.m_closingHour = *c.closingHour;
    if (c.treatments) s.m_treatments = std::move(*c.treatments);
    if (c.selectedTreatments) s.m_selectedTreatments = std::move(*c.selectedTreatments);
    s.m_selectedPrescription = c.selectedPrescription.apply(m_selectedPrescription);
    if (c.plans) s.m_plans = std::move(*c.plans);
    // The index is stored as given, with no look at the plans of the same call.
    if (c.activePlanIndex) s.m_activePlanIndex = *c.activePlanIndex;
    if (c.pairAppointments) s.m_pairAppointments = *c.pairAppointments;
    if (c.planOrder) s.m_planOrder = std::move(*c.planOrder);
    return s;
}

std::size_t AddAppointmentState::hash() const {
    std::size_t s = of(m_loading);
    mix(s, of(m_selectedPatient));
    mix(s, of(m_therapists));
    mix(s, of(m_selectedTherapist));
    mix(s, of(m_selectedTherapists));
    mix(s, of(m_selectedFrequency));
    mix(s, of(m_selectedAmount));
    mix(s, of(m_selectedDuration));
    mix(s, of(m_availableSlots));
    mix(s, of(m_confirmedSlots));
    mix(s, of(m_suggestions));
    mix(s, of(m_pairedSuggestions));
    mix(s, of(m_slotLength));
    mix(s, of(m_showWeeks));
    mix(s, of(m_availabilityCommited));
    mix(s, of(m_openingHour));
    mix(s, of(m_closingHour));
    mix(s, of(m_treatments));
    mix(s, of(m_selectedTreatments));
    mix(s, of(m_selectedPrescription));
    mix(s, of(m_plans));
    mix(s, of(m_activePlanIndex));
    mix(s, of(m_pairAppointments));
    mix(s, of(m_planOrder));
    return s;
}

}  // namespace halvex
