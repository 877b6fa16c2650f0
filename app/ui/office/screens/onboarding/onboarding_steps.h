#pragma once

#include "ui/office/screens/onboarding/onboarding_state.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// The flags a wizard run is created with.
struct OnboardingFlags {
    bool showWelcome = false;
    bool showPrivacy = false;
    bool setupNeeded = false;
};

// The rules of a wizard run over its state: which steps it has and which of them count now, where
// "Weiter", "Zurück" and "Überspringen" lead, and what the progress shows. Pure functions of the state.
namespace onboarding {

// The set-up steps in the order a run visits them (the deadlines and the PIN after the imports).
const std::vector<OnboardingStep>& setupSteps();
// The run's step list: welcome and privacy as asked, then the set-up steps (the deadlines and the PIN
// after the two imports).
std::vector<OnboardingStep> buildSteps(const OnboardingFlags& flags);

// Whether a step of the list counts now (the demo start, the billing choice, the therapists entered and
// the patient import's result remove steps).
bool isActive(const OnboardingState& state, OnboardingStep step);
std::vector<OnboardingStep> activeSteps(const OnboardingState& state);
// The position of the current step among the active ones; -1 when it is no longer active.
int activePosition(const OnboardingState& state);
bool isLastStep(const OnboardingState& state);

// The index in `steps` of the active step after / before the current one; none at the end / start.
std::optional<int> nextIndex(const OnboardingState& state);
std::optional<int> previousIndex(const OnboardingState& state);

// A blocking action runs, or patients are being imported.
bool busy(const OnboardingState& state);
bool canGoBack(const OnboardingState& state);
bool canSkip(const OnboardingState& state, bool setupNeeded);
QString skipLabel(const OnboardingState& state);

// The PIN inputs as typed: both blank, or a valid PIN of `length` digits typed twice alike (the length
// the app lock takes for the acting person's own PIN).
struct PinInputs {
    QString pin;
    QString confirm;
    int length = 6;
    bool empty() const;
    bool valid() const;
};
bool canProceed(const OnboardingState& state, const PinInputs& pin);

bool showProgress(const OnboardingState& state);
double progressFraction(const OnboardingState& state);
QString progressLabel(const OnboardingState& state);

// The identity of the step body: "onboarding-step-OnboardingStep.<member>-<therapist>-<hours therapist>",
// the two numbers only on their own steps (0 elsewhere). A change replaces the body with a cross-fade.
QString bodyKey(const OnboardingState& state);

}  // namespace onboarding
}  // namespace halvex
