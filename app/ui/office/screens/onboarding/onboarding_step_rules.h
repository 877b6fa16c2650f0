#pragma once

#include "data/services/availability/availability_service.h"
#include "ui/office/screens/onboarding/onboarding_state.h"
#include "ui/office/screens/onboarding/onboarding_steps.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// The rules of the wizard's steps from the start mode to the summary, as pure functions of the state:
// the PIN message, the summary, the therapist form and list, and the working-hours form.
namespace onboarding {

// ---- PIN

// The message under the PIN fields: none while both are blank; else the first of the length, the
// weakness of the PIN and the mismatch of the confirmation.
std::optional<QString> pinIssue(const PinInputs& pin);

// ---- Summary

struct SummaryRow {
    QString key;  // names the row's icon in the view
    QString label;
    QString value;
    friend bool operator==(const SummaryRow&, const SummaryRow&) = default;
};
// "Immer eine Stunde · Raster 30 Min."
QString durationLabel(AppointmentDurationPreset preset, int slotMinutes);
// "Alleine", or "Team · 3 Therapeuten" ("5+" for five).
QString teamLabel(const OnboardingState& state);
// The rows of the done step, each only when it has something to say.
std::vector<SummaryRow> summaryRows(const OnboardingState& state, const QString& practiceName);

// ---- Therapists

// The role chip's label: the feminine form while the form's gender is female.
QString roleChipLabel(TherapistRole role, std::optional<GenderType> formGender);
// The line under a listed therapist: "Weiblich · Physiotherapeut, Heilpraktiker" (masculine roles,
// no gender label for diverse or none); empty when both parts are.
QString therapistDetailLine(const OnboardingTherapist& therapist);
// Whether "Weiter" leaves the therapists step after the list has become `state.therapists`.
bool leavesTherapistsStep(const OnboardingState& state);
// The eyebrow, title and text of the therapists step.
QString therapistsEyebrow(const OnboardingState& state);
QString therapistsTitle(const OnboardingState& state);
QString therapistsDescription(const OnboardingState& state);

// ---- Working hours

using FormHours = std::map<int, OnboardingWeekHours>;

int minutesOf(const db::TimeOfDay& t);
// Whether the range overlaps one of the day's ranges (touching ranges do not).
bool overlapsAny(const std::vector<TimeRange>& day, const TimeRange& range);
// The form with the range added to the week's day and the day sorted by start; none when it overlaps.
std::optional<FormHours> withRange(const FormHours& form, int week, int weekday, const TimeRange& range);
// The form without the day's range at that position; unchanged for a position outside the list.
FormHours withoutRange(const FormHours& form, int week, int weekday, int position);
// The weeks below `maxWeeks` (all without it).
FormHours copyWeeks(const FormHours& form, std::optional<int> maxWeeks = std::nullopt);
// Any range in any week, also weeks beyond the rotation.
bool hasAnyHours(const FormHours& form);
// 7 when a week of the rotation has a Saturday or Sunday range, else 5.
int visibleDayCount(const FormHours& form, int rotationWeeks);
// The week a free text describes (all seven days); none when the parser found no time at all.
std::optional<OnboardingWeekHours> weekFromFreeText(const WeekdayAvailability& parsed);
// "Arbeitszeiten", or "Therapeut 2 von 3" with two or more therapists.
QString hoursEyebrow(const OnboardingState& state);
// The therapist whose hours are on screen; none past the end of the list.
std::optional<OnboardingTherapist> hoursTherapist(const OnboardingState& state);
// "Wann arbeitet Anna Berg?" ("dein Team" without a therapist).
QString hoursTitle(const OnboardingState& state);
// "09:00–12:00".
QString rangeText(const TimeRange& range);

}  // namespace onboarding
}  // namespace halvex
