#pragma once

#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/treatment.h"
#include "data/entities/enums/appointment_enums.h"
#include "ui/office/screens/patients/detail/addappointment/add_appointment_state.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace halvex {

class AddAppointmentViewModel;

// ---- The texts about prescriptions

// Prescribed (0 when unset), planned (not cancelled) and open (prescribed − planned, at least 0).
struct PrescriptionCounts {
    int prescribed = 0;
    int planned = 0;
    int open = 0;
};
PrescriptionCounts prescriptionCounts(const PrescriptionWithDetails& p);
// "Physiotherapie", "Sporttherapie" or "Heilpraktiker".
QString therapyTypeLabel(const PrescriptionWithDetails& p);

// "Termine für Lena Wagner für das Rezept vom 03.02.2025", or "Termine Lena Wagner".
QString plannerTitle(const AddAppointmentState& state);

// The banner above the availability line, when the prescription step was skipped.
bool showsSkippedPrescriptionBanner(bool prescriptionStepSkipped, const AddAppointmentState& state, bool dismissed);
QString skippedPrescriptionBannerText(const std::optional<Timestamp>& prescriptionDate, int openCount, int totalCount,
                                      const std::vector<PrescriptionWithDetails>& prescriptions, bool justCreated);
// One prescription in the banner: "Physiotherapie vom 03.02.2025 (6 von 10 Terminen offen)".
QString bannerDescribe(const PrescriptionWithDetails& p);

// The prescription switch dialog.
QString switchDialogTitle(const PrescriptionWithDetails& current);
QString switchDialogText(const PrescriptionWithDetails& current);
// One entry: "Rezept vom 03.02.2025 · 6 von 10 offen".
QString switchDialogDescribe(const PrescriptionWithDetails& p);

// ---- The control bar

// "Physiotherapie · vom 03.02.2025" (or "· erstellt am …" without a date).
QString controlBarHeaderLabel(const PrescriptionWithDetails& p);
// "7 offen"; empty without a prescribed number of at least 1.
QString controlBarOpenLabel(const PrescriptionWithDetails& p);
// "Therapeut", or the formatted names joined by ", ".
QString controlBarTherapistsLabel(std::span<const Therapist> selected);
// "Anderes Physiotherapie-Rezept planen (2 weitere mit offenen Terminen)".
QString switchPrescriptionTooltip(const PrescriptionWithDetails& p, int alternatives);
// The short names joined by ", " (a treatment without one adds nothing), or "Behandlungen".
QString controlBarTreatmentsLabel(std::span<const Treatment> selected);
QString controlBarFrequencyLabel(std::optional<AppointmentFrequency> frequency);
QString controlBarDurationLabel(std::optional<int> minutes);
// "1 Termin", "5 Termine", or "Anzahl Termine".
QString controlBarAmountLabel(std::optional<AppointmentsAmount> amount);

// The values of one control bar: a plan's (with its index) or, without plans, the state's alone.
struct ControlBarValues {
    std::optional<int> planIndex;
    std::optional<PrescriptionWithDetails> prescription;
    bool active = true;
    bool canActivate = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
    bool canSwitch = false;
    std::vector<PrescriptionWithDetails> alternatives;
    bool showTherapistPicker = true;
    std::optional<AppointmentType> therapyType;
    std::vector<Therapist> selectableTherapists;
    std::vector<Therapist> selectedTherapists;
    std::optional<AppointmentFrequency> frequency;
    std::vector<Treatment> treatmentOptions;
    std::vector<Treatment> selectedTreatments;
    std::optional<int> duration;
    std::vector<int> durationOptions;
    std::optional<AppointmentsAmount> amount;
};
// The active bar shows the state's own fields, every other bar its plan's.
ControlBarValues buildControlBar(const AddAppointmentViewModel& vm, const AddAppointmentState& state,
                                 const FinderPlan* plan, std::optional<int> index, const std::vector<int>& pageDurations);
// One bar per plan in plan order; one bar without plan when there is none.
std::vector<ControlBarValues> buildControlBars(const AddAppointmentViewModel& vm);

// ---- The bottom bar

// "Wird gespeichert…", "Termin erstellen" (exactly one slot and no suggestion) or "Termine erstellen".
QString createActionLabel(bool creating, const AddAppointmentState& state);
// "Vorschläge übernehmen" needs an open suggestion or paired suggestion.
bool canConfirmAll(bool creating, const AddAppointmentState& state);
// The page may be left without asking: nothing confirmed, or the creation runs.
bool canLeaveWithoutAsking(bool creating, const AddAppointmentState& state);

}  // namespace halvex
