import QtQuick
import QtTest
import Halvex

// The consent step of the first-run screen: both full texts in a box that scrolls within the window.
Item {
    id: top
    width: 800
    height: 600

    Component {
        id: screenComponent
        OnboardingScreen { anchors.fill: parent; includePrivacy: true }
    }

    Component {
        id: allStepsComponent
        OnboardingScreen { anchors.fill: parent; showWelcome: true; includePrivacy: true; setupNeeded: true }
    }

    TestCase {
        name: "OnboardingScreen"
        when: windowShown

        function test_theTextsAreBuiltForTheConsentStepOnly() {
            const s = createTemporaryObject(allStepsComponent, top)
            const button = findChild(s, "onboardingNext")
            const steps = [{ step: "welcome", texts: false }, { step: "privacy", texts: true }, { step: "setup", texts: false }]
            for (const expected of steps) {
                compare(s.step, expected.step)
                compare(findChild(s, "onboardingPrivacyStepLoader").item !== null, expected.texts, expected.step)
                if (expected.step === "welcome") compare(findChild(s, "consentPrivacyPolicy"), null)
                compare(findChild(s, "onboardingTitle").visible, !expected.texts, expected.step)
                button.pressAction()
                // The consent moves on once its owner has stored it.
                if (expected.step === "privacy") s.advance()
            }
        }

        function test_theConsentStepShowsBothTextsInAScrollingBoxThatFitsTheWindow() {
            for (const size of [{ w: 800, h: 600 }, { w: 1600, h: 1000 }]) {
                top.width = size.w
                top.height = size.h
                const s = createTemporaryObject(screenComponent, top)
                let accepted = 0
                let finished = 0
                s.acceptPrivacy.connect(() => ++accepted)
                s.done.connect(() => ++finished)
                const box = findChild(s, "privacyTextBox")
                const scroll = findChild(s, "privacyTextScroll")
                const button = findChild(s, "onboardingNext")
                verify(box.visible)
                waitForRendering(s)
                verify(box.height <= 380 && box.height >= 120, size.h + ": box height " + box.height)
                // The box and the button lie inside the window.
                const boxBottom = box.mapToItem(s, 0, box.height).y
                const buttonBottom = button.mapToItem(s, 0, button.height).y
                verify(box.mapToItem(s, 0, 0).y >= 0, size.h + ": box top")
                verify(boxBottom <= buttonBottom && buttonBottom <= s.height, size.h + ": button at " + buttonBottom)
                // The whole of both texts, the privacy policy first; longer than the box, so it scrolls.
                const policy = findChild(s, "consentPrivacyPolicy")
                const terms = findChild(s, "consentTerms")
                verify(policy.height > 0 && terms.height > 0)
                verify(terms.mapToItem(policy, 0, 0).y >= policy.height + 32)
                verify(scroll.contentHeight > scroll.height * 3)
                scroll.contentY = scroll.contentHeight - scroll.height
                compare(scroll.atYEnd, true)
                compare(button.label, "Zustimmen")
                button.pressAction()
                compare(accepted, 1)
                compare(finished, 0)
                // While the consent is stored a progress ring stands in for the button.
                s.savingPrivacy = true
                verify(!button.visible)
                verify(findChild(s, "onboardingSaving").visible)
                button.pressAction()
                compare(accepted, 1)
                s.savingPrivacy = false
                s.advance()
                compare(finished, 1)
            }
        }
    }
}
