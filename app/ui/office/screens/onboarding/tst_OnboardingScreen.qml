import QtQuick
import QtTest
import Halvex
import HalvexTest

// The first-run wizard's frame: logo, progress, the step's body in a card that is replaced per step, the
// footer by step, the progress ring while the consent is stored, and no way out but its own end.
Item {
    id: top
    width: 800
    height: 600

    TestOnboarding { id: sources }

    Component {
        id: fullRun
        OnboardingScreen { anchors.fill: parent; showWelcome: true; showPrivacy: true; setupNeeded: true }
    }
    Component {
        id: privacyRun
        OnboardingScreen { anchors.fill: parent; showPrivacy: true }
    }

    TestCase {
        name: "OnboardingScreen"
        when: windowShown

        function open(component) {
            const s = createTemporaryObject(component, top, { consentOwner: sources.create(top) })
            verify(s.vm)
            return s
        }
        function button(s, name) { return findChild(s, name) }
        function shown(s, name) {
            const b = button(s, name)
            return b !== null && b.visible && b.parent.visible && findChild(s, "onboardingFooter").visible
        }
        function bodyOf(s) { return findChild(s, "onboardingBodyStack").currentItem }

        function test_theFrameAndFooterFollowTheRun() {
            for (const size of [{ w: 800, h: 600 }, { w: 1600, h: 1000 }]) {
                top.width = size.w
                top.height = size.h
                const s = open(fullRun)
                const tag = size.w + ": "
                verify(findChild(s, "onboardingLogo").visible, tag + "logo")
                compare(findChild(s, "onboardingProductWord").text, "halvex")
                verify(findChild(s, "onboardingProgress").visible, tag + "progress")
                verify(findChild(s, "onboardingCard").width <= 680)

                // Welcome: only the start of the set-up.
                compare(s.vm.currentStep, "welcome")
                compare(bodyOf(s).objectName, "onboardingBody_welcome")
                verify(findChild(s, "onboardingWelcomeStep") !== null)
                verify(!shown(s, "onboardingBack") && !shown(s, "onboardingSkip"), tag + "welcome footer")
                compare(button(s, "onboardingStart").label, "Einrichtung starten")
                compare(findChild(s, "onboardingProgress").label, "Los geht's")
                button(s, "onboardingStart").pressAction()

                // Privacy: back to the welcome, no skip, "Zustimmen"; the texts box within the window.
                compare(s.vm.currentStep, "privacy")
                tryCompare(bodyOf(s), "objectName", "onboardingBody_privacy")
                verify(shown(s, "onboardingBack"), tag + "back to welcome")
                verify(!shown(s, "onboardingSkip"))
                const box = findChild(s, "privacyTextBox")
                waitForRendering(s)
                verify(box.height <= 380 && box.height >= 120, tag + "box height " + box.height)
                const agree = button(s, "onboardingAgree")
                verify(agree.mapToItem(s, 0, agree.height).y <= s.height, tag + "button inside the window")
                const scroll = findChild(s, "privacyTextScroll")
                verify(scroll.contentHeight > scroll.height * 3, tag + "both full texts scroll")
                agree.pressAction()
                verify(findChild(s, "onboardingSaving").visible, tag + "ring while stored")
                verify(!findChild(s, "onboardingFooter").visible)
                compare(sources.acceptances, 1)
                sources.answerAcceptance(true)
                tryCompare(s.vm, "currentStep", "startMode")

                // The first set-up step: no way back into privacy; skip; "Weiter" waits for a choice.
                tryCompare(bodyOf(s), "bodyKey", "onboarding-step-OnboardingStep.startMode-0-0")
                verify(!shown(s, "onboardingBack"), tag + "no back into privacy")
                verify(shown(s, "onboardingSkip"))
                compare(button(s, "onboardingSkip").label, "Überspringen")
                verify(!button(s, "onboardingNext").interactive, tag + "no choice yet")
                s.vm.chooseStartMode("demo")
                compare(button(s, "onboardingNext").label, "Demo-Praxis öffnen")
                verify(button(s, "onboardingNext").interactive)
                fuzzyCompare(s.vm.progressFraction, 2 / 3, 1e-9)
                s.vm.chooseStartMode("own")
                compare(button(s, "onboardingNext").label, "Weiter")

                // On to the PIN by skipping: its own skip label, then the last step's button.
                while (s.vm.currentStep !== "pin") s.vm.skipStep()
                compare(button(s, "onboardingSkip").label, "Später einrichten")
                verify(shown(s, "onboardingBack"))
                s.vm.skipStep()
                while (s.vm.currentStep !== "done") s.vm.skipStep()
                verify(!shown(s, "onboardingSkip"))
                compare(findChild(s, "onboardingProgress").label, "Fertig")
                let finished = 0
                s.done.connect(() => ++finished)
                button(s, "onboardingFinish").pressAction()
                button(s, "onboardingFinish").pressAction()
                compare(finished, 1)
            }
        }

        function test_aPrivacyRunShowsOnlyTheConsentAndCannotBeLeft() {
            const s = open(privacyRun)
            verify(!findChild(s, "onboardingProgress").visible)
            verify(!shown(s, "onboardingBack") && !shown(s, "onboardingSkip"))
            compare(button(s, "onboardingAgree").label, "Zustimmen")
            // Neither the system's back nor Escape leaves it.
            s.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            keyClick(Qt.Key_Back)
            compare(s.vm.currentStep, "privacy")
            let finished = 0
            s.done.connect(() => ++finished)
            button(s, "onboardingAgree").pressAction()
            button(s, "onboardingAgree").pressAction()  // the ring stands in: nothing more
            compare(sources.acceptances, 1)
            sources.answerAcceptance(false)
            tryCompare(s.vm, "saving", false)
            compare(finished, 0)
            compare(s.vm.currentStep, "privacy")
            button(s, "onboardingAgree").pressAction()
            sources.answerAcceptance(true)
            tryCompare(s.vm, "finishing", true)
            compare(finished, 1)
        }
    }
}
