/*
 * Turns the planner's state into what the screen shows: German texts, the values of the control
 * bars and the flags of the bottom bar. The functions are free and keep nothing between calls, so
 * the same input gives the same result. prescriptionCounts supplies the open and prescribed
 * numbers for the texts that show them for a prescription. buildControlBars computes the shared
 * duration list once and calls buildControlBar for each plan, or once without a plan.
 */
#include "ui/office/screens/patients/detail/addappointment/add_appointment_screen_rules.h"

#include "data/billing/treatment_rules.h"
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"
#include "ui/office/screens/patients/detail/addappointment/views/finder_calendar_rules.h"
#include "utils/date_time_formatting.h"

#include <QStringList>

#include <algorithm>

namespace halvex {

namespace {

// Converted to local time first so that the printed day is the user's: 23:30 UTC on 2 February
// reads as 3 February at UTC+1.
QString dateText(const Timestamp& t) { return DateTimeFormatting::formattedDate(t.toLocal().toQDateTime()); }

// Copies into an owned vector, so the control bar values do not depend on the state's storage
// after they are built.
template <typename T>
std::vector<T> toVector(std::span<const T> s) {
    return {s.begin(), s.end()};
}

}  // namespace

// With 10 prescribed and 4 planned, 6 are open. With 12 planned the difference of -2 is raised to
// 0, so no text shows a negative number.
PrescriptionCounts prescriptionCounts(const PrescriptionWithDetails& p) {
    PrescriptionCounts c;
    // A negative number counts as 0, just like one that is not set.
    c.prescribed = int(std::max<qint64>(0, p.prescription.numberOfAppointments.value_or(0)));
    c.planned = int(p.allPlannedAppointments().size());
    c.open = std::max(0, c.prescribed - c.planned);
    return c;
}

QString therapyTypeLabel(const PrescriptionWithDetails& p) { return label(p.prescription.appointmentType()); }

QString plannerTitle(const AddAppointmentState& state) {
    const QString name = state.selectedPatient() ? state.selectedPatient()->formattedName() : QString();
    const auto& p = state.selectedPrescription();
    // The long form needs a selected prescription that has a date. Without a patient the name is
    // empty.
    if (p && p->prescription.date)
        return u"Termine für "_qs + name + u" für das Rezept vom "_qs + dateText(*p->prescription.date);
    return u"Termine "_qs + name;
}

// A prescription without a positive number of appointments hides the banner, as there would be no
// count to report.
bool showsSkippedPrescriptionBanner(bool prescriptionStepSkipped, const AddAppointmentState& state, bool dismissed) {
    const auto& p = state.selectedPrescription();
    return prescriptionStepSkipped && p && p->prescription.numberOfAppointments.value_or(0) > 0 && !dismissed;
}

QString bannerDescribe(const PrescriptionWithDetails& p) {
    QString out = therapyTypeLabel(p);
    if (p.prescription.date) out += u" vom "_qs + dateText(*p.prescription.date);
    const PrescriptionCounts c = prescriptionCounts(p);
    // The arg calls bind to this literal before it is appended, so the label and date in front are
    // never searched for place markers. Without a prescribed number the bracket is dropped instead
    // of showing 0 of 0.
    if (c.prescribed >= 1) out += u" (%1 von %2 Terminen offen)"_qs.arg(c.open).arg(c.prescribed);
    return out;
}

// Chooses between three texts: one new prescription, several prescriptions, and one that already
// existed. With several, the date and the two counts passed in are ignored, because bannerDescribe
// gives each prescription its own. An empty list is treated like a single prescription.
QString skippedPrescriptionBannerText(const std::optional<Timestamp>& prescriptionDate, int openCount, int totalCount,
                                      const std::vector<PrescriptionWithDetails>& prescriptions, bool justCreated) {
    const QString datePart = prescriptionDate ? u" vom "_qs + dateText(*prescriptionDate) : QString();
    const int n = int(prescriptions.size());
    const bool several = n > 1;
    if (justCreated && !several)
        return u"Rezept angelegt"_qs + datePart + u" — die %1 Termine sind unten schon vorausgewählt."_qs.arg(openCount);
    if (several) {
        QStringList parts;
        for (const auto& p : prescriptions) parts << bannerDescribe(p);
        QString out = justCreated ? u"%1 Rezepte angelegt"_qs.arg(n) : u"Es bestehen %1 aktive Rezepte"_qs.arg(n);
        out += u" — "_qs + parts.join(u" und "_qs) + u"."_qs;
        // Only prescriptions that already existed caused the step to be skipped, so new ones leave
        // this sentence out.
        if (!justCreated) out += u" Der Rezept-Schritt wurde übersprungen;"_qs;
        out += u" Je Rezept gibt es unten eine eigene Kontrollleiste, die offenen Termine sind vorausgewählt."_qs;
        return out;
    }
    // The adjacent literals form one string before arg runs, so %1 and %2 are filled although they
    // stand in different pieces. The date part is joined afterwards.
    return u"Es besteht bereits ein aktives Rezept"_qs + datePart +
           u" — der Rezept-Schritt wurde übersprungen. Davon sind noch %1 von %2 Terminen offen, daher ist die "
           u"Anzahl bereits vorausgewählt."_qs.arg(openCount)
               .arg(totalCount);
}

QString switchDialogTitle(const PrescriptionWithDetails& current) { return therapyTypeLabel(current) + u"-Rezept wechseln"_qs; }

QString switchDialogText(const PrescriptionWithDetails& current) {
    return u"Der Patient hat weitere "_qs + therapyTypeLabel(current) +
           u"-Rezepte mit offenen Terminen. Welches soll diese Leiste planen?"_qs;
}

QString switchDialogDescribe(const PrescriptionWithDetails& p) {
    // Without a prescription date the creation date is used, and the wording changes with it so
    // the two cannot be confused.
    QString out = p.prescription.date ? u"Rezept vom "_qs + dateText(*p.prescription.date)
                                      : u"Rezept erstellt am "_qs + dateText(p.prescription.createdAt);
    const PrescriptionCounts c = prescriptionCounts(p);
    if (c.prescribed >= 1) out += u" · %1 von %2 offen"_qs.arg(c.open).arg(c.prescribed);
    return out;
}

QString controlBarHeaderLabel(const PrescriptionWithDetails& p) {
    const QString when = p.prescription.date ? u"vom "_qs + dateText(*p.prescription.date)
                                             : u"erstellt am "_qs + dateText(p.prescription.createdAt);
    return therapyTypeLabel(p) + u" · "_qs + when;
}

QString controlBarOpenLabel(const PrescriptionWithDetails& p) {
    // The test is on the prescribed number, not the open one, so a fully planned prescription
    // still shows "0 offen".
    if (p.prescription.numberOfAppointments.value_or(0) < 1) return {};
    return QString::number(prescriptionCounts(p).open) + u" offen"_qs;
}

QString controlBarTherapistsLabel(std::span<const Therapist> selected) {
    if (selected.empty()) return u"Therapeut"_qs;
    QStringList names;
    for (const Therapist& t : selected) names << t.formattedName();
    return names.join(u", "_qs);
}

QString switchPrescriptionTooltip(const PrescriptionWithDetails& p, int alternatives) {
    return u"Anderes "_qs + therapyTypeLabel(p) + u"-Rezept planen (%1 weitere mit offenen Terminen)"_qs.arg(alternatives);
}

QString controlBarTreatmentsLabel(std::span<const Treatment> selected) {
    QStringList names;
    for (const Treatment& t : selected)
        if (t.shortName && !t.shortName->isEmpty()) names << *t.shortName;
    // The fallback depends on the selection, not on the collected names, so it appears only when
    // nothing is selected.
    return selected.empty() ? u"Behandlungen"_qs : names.join(u", "_qs);
}

QString controlBarFrequencyLabel(std::optional<AppointmentFrequency> frequency) {
    return frequency ? label(*frequency) : u"Frequenz"_qs;
}

QString controlBarDurationLabel(std::optional<int> minutes) {
    return minutes ? formatDuration(qint64(*minutes)) : u"Dauer"_qs;
}

QString controlBarAmountLabel(std::optional<AppointmentsAmount> amount) {
    return amount ? label(*amount) : u"Anzahl Termine"_qs;
}

// A null plan stands for planning without plans and goes with an empty index. Everything is copied
// into the result, so the plan pointer only has to stay valid during the call.
ControlBarValues buildControlBar(const AddAppointmentViewModel& vm, const AddAppointmentState& state,
                                 const FinderPlan* plan, std::optional<int> index, const std::vector<int>& pageDurations) {
    ControlBarValues v;
    const int planCount = int(state.plans().size());
    v.planIndex = index;
    v.active = !plan || (index && *index == state.activePlanIndex());
    if (plan) v.prescription = plan->prescription();
    // Activating and moving need at least two plans. With three plans, index 0 can only move down,
    // index 1 both ways and index 2 only up.
    v.canActivate = index.has_value() && planCount >= 2;
    v.canMoveUp = index && planCount >= 2 && *index > 0;
    v.canMoveDown = index && planCount >= 2 && *index < planCount - 1;
    if (plan) v.alternatives = vm.alternativePrescriptionsFor(plan->prescription());
    v.canSwitch = index.has_value() && !v.alternatives.empty();
    v.showTherapistPicker = !vm.isSingleTherapistPractice();

    // Edits to the active plan are held in the state until they are written back, so its bar must
    // not read the plan's stored entry. An inactive plan has no such edits and is read directly.
    if (v.active || !plan) {
        v.selectedTherapists = toVector(state.selectedTherapists());
        v.selectableTherapists = toVector(state.therapists());
        v.frequency = state.selectedFrequency();
        v.selectedTreatments = toVector(state.selectedTreatments());
        v.duration = state.selectedDuration();
        v.amount = state.selectedAmount();
    } else {
        v.selectedTherapists = toVector(plan->selectedTherapists());
        v.selectableTherapists = vm.selectableTherapistsFor(*plan);
        v.frequency = plan->selectedFrequency();
        v.selectedTreatments = toVector(plan->selectedTreatments());
        v.duration = plan->selectedDuration();
        v.amount = plan->selectedAmount();
    }

    // The treatment choices follow the plan's prescription or, without a plan, the selected one.
    // If there is neither, no therapy type is set and all treatments except those of type
    // sporttherapie are offered.
    const PrescriptionWithDetails* typed = plan ? &plan->prescription()
                                                : (state.selectedPrescription() ? &*state.selectedPrescription() : nullptr);
    const std::vector<Treatment> all = toVector(state.treatments());
    if (typed) {
        v.therapyType = typed->prescription.appointmentType();
        v.treatmentOptions = selectableTreatments(treatmentsForTherapyType(all, *v.therapyType));
    } else {
        for (const Treatment& t : all)
            if (t.therapyType.value() != u"sporttherapie") v.treatmentOptions.push_back(t);
    }

    std::vector<int> durations = pageDurations;
    // The page's list is built around the active duration, so an inactive plan's own value may be
    // missing from it. Adding 30 to {20, 40} gives {20, 30, 40}; adding 40 leaves the list as it
    // was once duplicates are removed.
    if (!v.active && plan && plan->selectedDuration()) durations.push_back(*plan->selectedDuration());
    // Sorting must come first, because unique removes only neighbouring duplicates.
    std::sort(durations.begin(), durations.end());
    durations.erase(std::unique(durations.begin(), durations.end()), durations.end());
    v.durationOptions = std::move(durations);
    return v;
}

std::vector<ControlBarValues> buildControlBars(const AddAppointmentViewModel& vm) {
    const AddAppointmentState& state = vm.state();
    // Computed once from the slot length and the active duration, then shared by every bar.
    const std::vector<int> durations = finder::durationOptions(state.slotLength(), state.selectedDuration());
    std::vector<ControlBarValues> out;
    const auto plans = state.plans();
    if (plans.empty()) {
        out.push_back(buildControlBar(vm, state, nullptr, std::nullopt, durations));
        return out;
    }
    // The loop index is also the plan index stored in the bar, and it is compared with
    // activePlanIndex to mark the active one.
    for (int i = 0; i < int(plans.size()); ++i) out.push_back(buildControlBar(vm, state, &plans[i], i, durations));
    return out;
}

QString createActionLabel(bool creating, const AddAppointmentState& state) {
    // A running creation takes precedence over any wording based on the slots.
    if (creating) return u"Wird gespeichert…"_qs;
    if (state.confirmedSlots().size() == 1 && state.suggestions().empty()) return u"Termin erstellen"_qs;
    return u"Termine erstellen"_qs;
}

// Either kind of suggestion is enough, since confirmAll takes over both. A running creation blocks
// it so that the confirmed slots are not extended meanwhile.
bool canConfirmAll(bool creating, const AddAppointmentState& state) {
    return !creating && (!state.suggestions().empty() || !state.pairedSuggestions().empty());
}

bool canLeaveWithoutAsking(bool creating, const AddAppointmentState& state) {
    return creating || state.confirmedSlots().empty();
}

}  // namespace halvex
