/*
 * Works out the course of a wizard run from its state: the steps it has, those that count now, and
 * where moving on or back leads. buildSteps fixes the list from the flags; isActive then filters
 * it afresh on every call, so an answer such as the billing choice changes the route without a new
 * list. currentIndex counts in the full list and activePosition in the filtered one, so nextIndex
 * and previousIndex step through the filtered list and translate the result back. The state is
 * only read here; storing a new index is up to the caller.
 */
#include "ui/office/screens/onboarding/onboarding_steps.h"

#include "data/services/app_lock/pin_rules.h"

#include <algorithm>

namespace halvex {

QString startModeText(StartMode mode) { return mode == StartMode::demo ? u"demo"_qs : u"own"_qs; }

InsuranceScope insuranceScopeOf(BillingChoice billing) {
    switch (billing) {
        case BillingChoice::both: return InsuranceScope::both;
        case BillingChoice::privateOnly: return InsuranceScope::privateOnly;
        case BillingChoice::statutoryOnly: return InsuranceScope::statutoryOnly;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new choice is not handled.
    return InsuranceScope::both;
}

// Days may be present with an empty range list, so the maps being filled says nothing; one range
// in any week is what counts.
bool OnboardingWorkingHours::isEmpty() const {
    for (const auto& [week, days] : hoursByWeek)
        for (const auto& [day, ranges] : days)
            if (!ranges.empty()) return false;
    return true;
}

OnboardingStep OnboardingState::currentStep() const {
    // An index outside the list, or an empty list, reads as the done step. Callers that need a
    // real position must check the index themselves, as activePosition does.
    if (currentIndex < 0 || currentIndex >= int(steps.size())) return OnboardingStep::done;
    return steps[std::size_t(currentIndex)];
}

QString OnboardingState::currentStepName() const { return enumName(currentStep()); }

QString OnboardingState::startModeName() const { return startMode ? startModeText(*startMode) : QString(); }

QString OnboardingState::billingName() const {
    if (!billing) return {};
    switch (*billing) {
        case BillingChoice::both: return u"both"_qs;
        case BillingChoice::privateOnly: return u"privateOnly"_qs;
        case BillingChoice::statutoryOnly: return u"statutoryOnly"_qs;
    }
    return {};
}

QString OnboardingState::teamName() const {
    if (!team) return {};
    return *team == TeamChoice::solo ? u"solo"_qs : u"team"_qs;
}

QString OnboardingState::salutationName() const { return toDb(salutation); }

QString OnboardingState::durationPresetName() const { return durationPreset ? enumName(*durationPreset) : QString(); }

QString OnboardingState::formGenderName() const { return formGender ? enumName(*formGender) : QString(); }

QStringList OnboardingState::formRoleNames() const {
    QStringList names;
    for (TherapistRole r : formRoles) names << enumName(r);
    return names;
}

namespace onboarding {

// Built once on the first call and shared afterwards, so the reference stays valid and both
// iterators in buildSteps belong to the same vector.
const std::vector<OnboardingStep>& setupSteps() {
    using S = OnboardingStep;
    // One line per step, in the order of a run.
    static const std::vector<S> steps{
        S::startMode,
        S::practice,
        S::salutation,
        S::billing,
        S::duration,
        S::slotLength,
        S::team,
        S::therapists,
        S::workingHours,
        S::import,
        S::calendarImport,
        S::deadlines,
        S::pin,
        S::bankConnect,
        S::domainConnect,
        S::done,
    };
    return steps;
}

std::vector<OnboardingStep> buildSteps(const OnboardingFlags& flags) {
    using S = OnboardingStep;
    std::vector<S> steps;
    if (flags.showWelcome) steps.push_back(S::welcome);
    if (flags.showPrivacy) steps.push_back(S::privacy);
    if (flags.setupNeeded) steps.insert(steps.end(), setupSteps().begin(), setupSteps().end());
    return steps;
}

bool isActive(const OnboardingState& state, OnboardingStep step) {
    using S = OnboardingStep;
    // In demo mode four steps can remain: welcome, privacy, start mode and done. While no start
    // mode is chosen the comparison is false, so the later steps still count.
    if (state.startMode == StartMode::demo && step != S::welcome && step != S::privacy && step != S::startMode &&
        step != S::done)
        return false;
    switch (step) {
        // An unanswered billing question hides the deadlines too, so they join the route only once
        // a choice other than statutoryOnly is made.
        case S::deadlines: return state.billing && *state.billing != BillingChoice::statutoryOnly;
        case S::workingHours: return !state.therapists.empty();
        // An import that ran but brought in 0 patients leaves this step out, just like no import
        // at all.
        case S::calendarImport: return state.importResult && state.importResult->imported >= 1;
        default: return true;
    }
}

std::vector<OnboardingStep> activeSteps(const OnboardingState& state) {
    std::vector<OnboardingStep> out;
    for (OnboardingStep s : state.steps)
        if (isActive(state, s)) out.push_back(s);
    return out;
}

int activePosition(const OnboardingState& state) {
    // Checked before currentStep is asked, because its fallback to done could otherwise be found
    // in the list and give a position for an index that has none.
    if (state.currentIndex < 0 || state.currentIndex >= int(state.steps.size())) return -1;
    const OnboardingStep current = state.currentStep();
    if (!isActive(state, current)) return -1;
    const std::vector<OnboardingStep> active = activeSteps(state);
    const auto it = std::find(active.begin(), active.end(), current);
    return it == active.end() ? -1 : int(it - active.begin());
}

bool isLastStep(const OnboardingState& state) {
    const std::vector<OnboardingStep> active = activeSteps(state);
    // With no active steps the position is -1 and size minus one is -1 as well, so without the
    // empty check the two would match.
    return !active.empty() && activePosition(state) == int(active.size()) - 1;
}

namespace {

// The index in `steps` of a step (each step occurs once in a run).
std::optional<int> indexOf(const OnboardingState& state, OnboardingStep step) {
    const auto it = std::find(state.steps.begin(), state.steps.end(), step);
    if (it == state.steps.end()) return std::nullopt;
    return int(it - state.steps.begin());
}

}  // namespace

std::optional<int> nextIndex(const OnboardingState& state) {
    const std::vector<OnboardingStep> active = activeSteps(state);
    // From position 2 this looks at active entry 3. A current step that is no longer active has
    // position -1, which makes the first active step the next one.
    const int next = activePosition(state) + 1;
    if (next >= int(active.size())) return std::nullopt;
    return indexOf(state, active[std::size_t(next)]);
}

std::optional<int> previousIndex(const OnboardingState& state) {
    const int position = activePosition(state);
    // Covers both the first step (0) and a step that is not active (-1); neither has anything
    // before it.
    if (position <= 0) return std::nullopt;
    return indexOf(state, activeSteps(state)[std::size_t(position - 1)]);
}

bool busy(const OnboardingState& state) {
    return state.saving || state.importPhase == OnboardingImportPhase::importing;
}

bool canGoBack(const OnboardingState& state) {
    if (busy(state)) return false;
    const std::optional<int> previous = previousIndex(state);
    // The step after privacy has no way back to it: in welcome, privacy, startMode, going back
    // works from privacy but not from startMode.
    return previous && state.steps[std::size_t(*previous)] != OnboardingStep::privacy;
}

bool canSkip(const OnboardingState& state, bool setupNeeded) {
    const OnboardingStep s = state.currentStep();
    return setupNeeded && s != OnboardingStep::welcome && s != OnboardingStep::privacy && s != OnboardingStep::done &&
           !busy(state);
}

QString skipLabel(const OnboardingState& state) {
    return state.currentStep() == OnboardingStep::pin ? u"Später einrichten"_qs : u"Überspringen"_qs;
}

bool PinInputs::empty() const { return pin.trimmed().isEmpty() && confirm.trimmed().isEmpty(); }

// Surrounding blanks are ignored in both fields, so " 123456" and "123456" match when the length
// is 6.
bool PinInputs::valid() const {
    const QString p = pin.trimmed();
    return PinUtils::isValidPin(p, length) && p == confirm.trimmed();
}

bool canProceed(const OnboardingState& state, const PinInputs& pin) {
    switch (state.currentStep()) {
        case OnboardingStep::startMode: return state.startMode.has_value();
        case OnboardingStep::salutation: return state.salutationChosen;
        case OnboardingStep::billing: return state.billing.has_value();
        case OnboardingStep::duration: return state.durationPreset.has_value();
        case OnboardingStep::team: return state.team.has_value();
        // The PIN is optional: two blank fields pass, but once something is typed in either one,
        // both must hold the same valid PIN.
        case OnboardingStep::pin: return pin.empty() || pin.valid();
        default: return true;
    }
}

bool showProgress(const OnboardingState& state) { return activeSteps(state).size() > 1; }

double progressFraction(const OnboardingState& state) {
    const std::vector<OnboardingStep> active = activeSteps(state);
    // Keeps the division below from having a divisor of zero when a single step is active.
    if (active.size() <= 1) return 1.0;
    const int position = activePosition(state);
    if (position == int(active.size()) - 1) return 1.0;
    // With four active steps, position 2 gives 2 / 3, about 0.67. The clamp turns the -1 of an
    // inactive step into 0.
    return std::clamp(double(position) / double(active.size() - 1), 0.0, 1.0);
}

QString progressLabel(const OnboardingState& state) {
    switch (state.currentStep()) {
        case OnboardingStep::welcome: return u"Los geht's"_qs;
        case OnboardingStep::done: return u"Fertig"_qs;
        default: return u"Fortschritt"_qs;
    }
}

QString bodyKey(const OnboardingState& state) {
    const OnboardingStep s = state.currentStep();
    // Entering another therapist changes therapistIndex while the step stays the same, so the
    // number is what makes the key differ, for example from "therapists-0-0" to "therapists-1-0"
    // at its end.
    const int therapist = s == OnboardingStep::therapists ? state.therapistIndex : 0;
    const int hours = s == OnboardingStep::workingHours ? state.hoursTherapistIndex : 0;
    return u"onboarding-step-"_qs + enumTextForm(s) + u'-' + QString::number(therapist) + u'-' +
           QString::number(hours);
}

}  // namespace onboarding
}  // namespace halvex
