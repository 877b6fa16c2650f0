import QtQuick
import QtTest
import Halvex
import HalvexTest

// The first-run overlay over a new practice whose first load is still running: "Zustimmen" waits for
// the acceptance to be stored, and the end of the load meanwhile does not rebuild the screen under it.
Item {
    id: top
    width: 800
    height: 600

    TestOnboarding { id: sources }

    Component {
        id: overlayComponent
        OnboardingOverlay { anchors.fill: parent }
    }

    TestCase {
        name: "OnboardingOverlay"
        when: windowShown

        function open() {
            const overlay = createTemporaryObject(overlayComponent, top, { model: sources.create(top) })
            verify(overlay.showing)
            return overlay
        }
        function screenOf(overlay) { return findChild(overlay, "onboardingScreen") }
        function agreeButton(screen) { return findChild(screen, "onboardingAgree") }
        function agree(screen) { agreeButton(screen).pressAction() }

        function test_theEndOfTheLoadWaitsUntilTheConsentIsStored() {
            const overlay = open()
            const screen = screenOf(overlay)
            compare(screen.vm.steps, ["privacy"])
            agree(screen)
            compare(sources.acceptances, 1)
            verify(findChild(screen, "onboardingSaving").visible)
            verify(!findChild(screen, "onboardingFooter").visible)

            sources.finishLoad()  // the practice needs its setup now
            wait(50)
            compare(screenOf(overlay), screen, "the screen was rebuilt while the consent was stored")
            compare(screen.vm.currentStep, "privacy")
            compare(screen.vm.steps, ["privacy"])

            sources.answerAcceptance(true)
            tryVerify(() => screenOf(overlay) !== null && screenOf(overlay) !== screen)
            const steps = screenOf(overlay).vm.steps
            compare(steps.slice(0, 3), ["welcome", "privacy", "startMode"])
            compare(steps[steps.length - 1], "done")
            compare(overlay.model.navigatorKey, "onboarding-true-true-true")
            compare(sources.acceptances, 1)
        }

        function test_aFailedConsentKeepsTheStepAndAStoredOneMovesOn() {
            const overlay = open()
            const screen = screenOf(overlay)
            agree(screen)
            agree(screen)  // pressed again while it is stored: nothing more
            compare(sources.acceptances, 1)
            sources.answerAcceptance(false)
            tryCompare(overlay.model, "savingPrivacy", false)
            compare(screenOf(overlay), screen)
            compare(screen.vm.currentStep, "privacy")
            verify(!screen.vm.saving)
            verify(agreeButton(screen).visible)
            verify(overlay.showing)

            agree(screen)
            compare(sources.acceptances, 2)
            sources.answerAcceptance(true)
            // The privacy step was the run's last: the first-run screen is done.
            tryVerify(() => !overlay.showing)
        }
    }
}
