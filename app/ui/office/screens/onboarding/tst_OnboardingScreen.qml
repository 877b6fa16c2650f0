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
        id: setupRun
        OnboardingScreen { anchors.fill: parent; setupNeeded: true }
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

        function pressNext(s) { button(s, "onboardingNext").pressAction() }
        function chipLabels(group) {
            const out = []
            const flow = group.children[1]
            for (let i = 0; i < flow.children.length; ++i)
                if (flow.children[i].label !== undefined) out.push(flow.children[i].label)
            return out
        }

        // A refused postcode's message takes a line kept free for it: the fields below stay where the
        // pointer was aimed at them.
        function test_thePostcodeMessageMovesNoFieldBelowIt() {
            const s = open(setupRun)
            const vm = s.vm
            findChild(bodyOf(s), "startModeOwn").tapAction()
            pressNext(s)
            tryCompare(bodyOf(s), "objectName", "onboardingBody_practice")
            const body = bodyOf(s)
            const names = ["practiceStreet", "practiceHouseNumber", "practicePhone", "practiceEmail", "practiceWebsite"]
            const places = () => names.map(n => Math.round(findChild(body, n).mapToItem(null, 0, 0).y))
            wait(0)
            const before = places()
            vm.zipInput.text = "7909A"
            tryVerify(() => findChild(body, "practiceZip").errorText !== "")
            verify(findChild(findChild(body, "practiceZip"), "inputError").visible)
            wait(0)
            compare(places(), before)
        }

        // A refused value's message goes, and "Weiter" comes back, as soon as the field holds a value the
        // check takes; the step is checked again on every change, not only when it is entered.
        function test_aRefusedValueIsCheckedAgainOnEveryChange_data() {
            return [
                { tag: "website", field: "practiceWebsite", input: "websiteInput", refused: "htp:/x",
                  taken: ["www.praxis.de", "https://www.physio-test.de", ""] },
                { tag: "zip", field: "practiceZip", input: "zipInput", refused: "7909A", taken: ["79098", ""] },
                { tag: "phone", field: "practicePhone", input: "phoneInput", refused: "abc", taken: ["0761 2345670", ""] },
                { tag: "email", field: "practiceEmail", input: "emailInput", refused: "info@physio",
                  taken: ["info@physio-test.de", ""] },
            ]
        }
        function test_aRefusedValueIsCheckedAgainOnEveryChange(data) {
            const s = open(setupRun)
            const vm = s.vm
            findChild(bodyOf(s), "startModeOwn").tapAction()
            pressNext(s)
            tryCompare(bodyOf(s), "objectName", "onboardingBody_practice")
            const field = findChild(bodyOf(s), data.field)
            for (const value of data.taken) {
                vm[data.input].text = data.refused
                tryVerify(() => field.errorText !== "", 5000, "refused: " + data.refused)
                verify(!button(s, "onboardingNext").interactive, "Weiter waits")
                vm[data.input].text = value
                tryCompare(field, "errorText", "", 5000, "taken: '" + value + "'")
                verify(button(s, "onboardingNext").interactive, "Weiter after '" + value + "'")
            }
            pressNext(s)
            compare(vm.currentStep, "salutation")
        }

        function test_aTeamOfTwoIsEnteredStepByStep() {
            const s = open(setupRun)
            const vm = s.vm
            // Start mode and practice data.
            compare(vm.currentStep, "startMode")
            verify(!findChild(bodyOf(s), "startModeOwn").selected)
            findChild(bodyOf(s), "startModeOwn").tapAction()
            verify(findChild(bodyOf(s), "startModeOwn").selected)
            pressNext(s)
            tryCompare(bodyOf(s), "objectName", "onboardingBody_practice")
            compare(findChild(bodyOf(s), "practiceStreet").label, "Straße")
            compare(findChild(bodyOf(s), "practiceHouseNumber").label, "Nr.")
            vm.practiceNameInput.text = "Physio am Park"
            verify(button(s, "onboardingNext").interactive, "practice data are optional")
            pressNext(s)

            // The options: each "Weiter" waits for its choice.
            for (const c of [{ step: "salutation", card: "salutationFormal" }, { step: "billing", card: "billing_privateOnly" },
                             { step: "duration", card: "duration_alwaysHour" }, { step: "team", card: "teamTeam" }]) {
                compare(vm.currentStep, c.step)
                tryVerify(() => findChild(s, c.card) !== null, 5000, c.card)
                verify(!button(s, "onboardingNext").interactive, c.step + " waits")
                findChild(s, c.card).tapAction()
                verify(findChild(s, c.card).selected)
                if (c.step === "team") {
                    verify(findChild(bodyOf(s), "teamCountHeading").visible)
                    compare(findChild(bodyOf(s), "teamCount_5").label, "5+")
                    findChild(bodyOf(s), "teamCount_2").tapAction()
                    verify(findChild(bodyOf(s), "teamCount_2").selected)
                }
                pressNext(s)
                if (c.step === "duration") {
                    compare(vm.currentStep, "slotLength")
                    tryVerify(() => findChild(bodyOf(s), "slot_30") !== null && findChild(bodyOf(s), "slot_30").selected)
                    findChild(bodyOf(s), "slot_15").tapAction()
                    pressNext(s)
                }
            }

            // Therapists: feminine role labels, the list, and a fresh body per therapist.
            compare(vm.currentStep, "therapists")
            tryCompare(bodyOf(s), "bodyKey", "onboarding-step-OnboardingStep.therapists-0-0")
            compare(findChild(bodyOf(s), "wizardEyebrow").text, "DEIN TEAM")
            verify(!findChild(bodyOf(s), "therapistList").visible)
            findChild(bodyOf(s), "chip_female").tapAction()
            compare(chipLabels(findChild(bodyOf(s), "therapistRoles")), ["Physiotherapeutin", "Heilpraktikerin", "Sporttherapeutin"])
            findChild(bodyOf(s), "chip_heilpraktiker").tapAction()
            vm.therapistFirstNameInput.text = "Lena"
            vm.therapistLastNameInput.text = "Berg"
            pressNext(s)
            tryCompare(bodyOf(s), "bodyKey", "onboarding-step-OnboardingStep.therapists-1-0")
            tryVerify(() => findChild(bodyOf(s), "therapistList") !== null && findChild(bodyOf(s), "therapistList").visible)
            compare(findChild(bodyOf(s), "wizardEyebrow").text, "1 ANGELEGT")
            compare(chipLabels(findChild(bodyOf(s), "therapistRoles"))[0], "Physiotherapeut")
            compare(findChild(bodyOf(s), "therapistRowName").text, "Lena Berg")
            compare(findChild(bodyOf(s), "therapistRowDetail").text, "Weiblich · Physiotherapeut, Heilpraktiker")
            vm.therapistFirstNameInput.text = "Jonas"
            vm.therapistLastNameInput.text = "Weber"
            pressNext(s)

            // Working hours: the free text, no weekend cards, then the second therapist.
            compare(vm.currentStep, "workingHours")
            tryCompare(bodyOf(s), "bodyKey", "onboarding-step-OnboardingStep.workingHours-0-0")
            compare(findChild(bodyOf(s), "wizardTitle").text, "Wann arbeitet Lena Berg?")
            compare(findChild(bodyOf(s), "wizardEyebrow").text, "THERAPEUT 1 VON 2")
            verify(findChild(bodyOf(s), "hoursEmptyLine").visible)
            verify(shown(s, "onboardingHoursLater"))
            vm.hoursFreeTextInput.text = "Mo-Do 9-12 und 13-18 Uhr, Fr 9-12 Uhr"
            findChild(bodyOf(s), "hoursApplyText").pressAction()
            tryVerify(() => !findChild(bodyOf(s), "hoursEmptyLine").visible)
            compare(vm.visibleDayCount, 5)
            verify(findChild(bodyOf(s), "hoursDay_0_0") !== null)
            verify(findChild(bodyOf(s), "hoursDay_0_4") !== null)
            compare(findChild(bodyOf(s), "hoursDay_0_5"), null)
            compare(findChild(findChild(bodyOf(s), "hoursDay_0_0"), "dayCardHours").text, "8 Std")
            findChild(bodyOf(s), "rotation_2").tapAction()
            verify(findChild(bodyOf(s), "rotationLine").visible)
            compare(findChild(bodyOf(s), "rotationLine").text, "Zwei Wochenpläne im Wechsel (A/B).")
            tryVerify(() => findChild(bodyOf(s), "hoursTargetWeek") !== null)
            findChild(bodyOf(s), "rotation_1").tapAction()
            pressNext(s)
            tryCompare(bodyOf(s), "bodyKey", "onboarding-step-OnboardingStep.workingHours-0-1")
            compare(findChild(bodyOf(s), "wizardTitle").text, "Wann arbeitet Jonas Weber?")
            pressNext(s)

            // No patient list: without imported patients the calendar import stays out.
            compare(vm.currentStep, "import")
            tryVerify(() => findChild(s, "importSkip") !== null)
            findChild(s, "importSkip").pressAction()

            // Payment deadlines (private billing), then the PIN message with each key.
            compare(vm.currentStep, "deadlines")
            tryCompare(bodyOf(s), "objectName", "onboardingBody_deadlines")
            pressNext(s)
            compare(vm.currentStep, "pin")
            tryCompare(bodyOf(s), "objectName", "onboardingBody_pin")
            const pin = findChild(findChild(bodyOf(s), "pinInput"), "pinFieldInput")
            tryVerify(() => pin.activeFocus, 5000, "the PIN takes the focus")
            keyClick(Qt.Key_4)
            keyClick(Qt.Key_A)
            compare(vm.pinInput.text, "4", "letters do not appear")
            compare(pin.echoMode, TextInput.Password)
            compare(findChild(bodyOf(s), "pinIssue").text, "Der PIN muss 6 Ziffern haben.")
            verify(!button(s, "onboardingNext").interactive)
            vm.pinInput.text = "480613"
            vm.pinConfirmInput.text = "480613"
            compare(findChild(bodyOf(s), "pinIssue").text, "")
            verify(button(s, "onboardingNext").interactive)
            pressNext(s)

            // The bank account and the sender domain are left for later.
            for (const later of ["bankConnect", "domainConnect"]) {
                compare(vm.currentStep, later)
                tryVerify(() => findChild(s, "connectLater") !== null)
                findChild(s, "connectLater").pressAction()
            }

            // The summary as answered.
            compare(vm.currentStep, "done")
            tryVerify(() => findChild(bodyOf(s), "summaryRow_team") !== null)
            compare(findChild(findChild(bodyOf(s), "summaryRow_practice"), "summaryValue").text, "Physio am Park")
            compare(findChild(findChild(bodyOf(s), "summaryRow_salutation"), "summaryValue").text, "Sie (formell)")
            compare(findChild(findChild(bodyOf(s), "summaryRow_duration"), "summaryValue").text, "Immer eine Stunde · Raster 15 Min.")
            compare(findChild(findChild(bodyOf(s), "summaryRow_team"), "summaryValue").text, "Team · 2 Therapeuten")
            compare(findChild(bodyOf(s), "summaryRow_patients"), null)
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
