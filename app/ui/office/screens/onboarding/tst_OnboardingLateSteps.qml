import QtQuick
import QtTest
import Halvex
import HalvexTest

// The wizard's late steps on the real screen: the import steps' footers and bodies by phase, and the
// sender-domain step's suggestion, chips and refusal of a free-mail address before any request.
Item {
    id: top
    width: 800
    height: 600

    TestOnboarding { id: sources }
    Component {
        id: fullRun
        OnboardingScreen { anchors.fill: parent; showWelcome: true; showPrivacy: true; setupNeeded: true }
    }

    TestCase {
        name: "OnboardingLateSteps"
        when: windowShown

        function openAt(step) {
            const s = createTemporaryObject(fullRun, top, { consentOwner: sources.create(top) })
            verify(s.vm)
            for (let i = 0; i < 20 && s.vm.currentStep !== step; ++i) s.vm.next()
            compare(s.vm.currentStep, step)
            return s
        }
        function shown(s, name) {
            const b = findChild(s, name)
            return b !== null && b.visible
        }

        function test_theImportStepOffersAFileOrGoingOn() {
            const s = openAt("import")
            tryVerify(() => findChild(s, "importIdle") !== null)
            verify(findChild(s, "importDropZone").visible)
            compare(findChild(s, "importSkip").label, "Ohne Import fortfahren")
            compare(findChild(s, "importPick").label, "Datei auswählen")
            verify(!shown(s, "importRun"))
            // Without a patient imported the calendar step is left out.
            findChild(s, "importSkip").pressAction()
            compare(s.vm.currentStep, "pin")
        }

        function test_theBankStepBeforeItsConnection() {
            const s = openAt("bankConnect")
            tryVerify(() => findChild(s, "onboardingBankStep") !== null)
            verify(findChild(s, "bankIntro").visible)
            verify(!findChild(s, "bankStarted").visible)
            compare(findChild(s, "connectLater").label, "Später verbinden")
            compare(findChild(s, "bankConnect").label, "Bank verbinden")
            findChild(s, "connectLater").pressAction()
            compare(s.vm.currentStep, "domainConnect")
        }

        function test_theDomainStepSuggestsRefusesFreeMailAndStaysUnconnected() {
            const s = openAt("practice")
            s.vm.emailInput.text = "Info@Physio-Kassel.de"
            for (let i = 0; i < 20 && s.vm.currentStep !== "domainConnect"; ++i) s.vm.next()
            tryVerify(() => findChild(s, "onboardingDomainStep") !== null)
            compare(s.vm.senderEmailInput.text, "info@physio-kassel.de")
            tryVerify(() => findChild(s, "senderChip_3") !== null)
            verify(findChild(s, "senderChip_1").selected)
            findChild(s, "senderChip_2").tapAction()
            compare(s.vm.senderEmailInput.text, "praxis@physio-kassel.de")
            verify(findChild(s, "senderChip_2").selected)
            compare(findChild(s, "domainConnect").label, "Adresse verbinden")

            s.vm.senderEmailInput.text = "praxis@web.de"
            findChild(s, "domainConnect").pressAction()
            tryCompare(findChild(s, "domainError"), "text",
                       "Für den Versand von der eigenen Adresse braucht es eine eigene Domain — Adressen von Freemail-Anbietern (z. B. web.de) lassen sich nicht verbinden.")
            verify(!findChild(s, "domainConnected").visible)
            compare(findChild(s, "domainConnect").label, "Adresse verbinden")
        }
    }
}
