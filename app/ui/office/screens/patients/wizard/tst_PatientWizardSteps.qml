import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1000
    height: 900

    TestPatientWizard { id: samples }

    Component {
        id: screenComponent
        PatientWizardScreen { anchors.fill: parent }
    }

    TestCase {
        name: "PatientWizardSteps"
        when: windowShown

        function find(item, name) {
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const hit = find(item.children[i], name)
                if (hit) return hit
            }
            return null
        }
        function open(kind) {
            const vm = samples.create(kind, root)
            const screen = createTemporaryObject(screenComponent, root, { viewModel: vm })
            verify(screen)
            return screen
        }
        // The shown step's view, once its frame is in place.
        function stepView(screen, step) {
            let view = null
            // Taps reach the step once its fade-in is over.
            tryVerify(() => {
                const frame = find(screen, "wizardStep_" + step)
                view = frame && frame.StackView.status === StackView.Active ? frame.children[1].item : null
                return view !== null
            })
            return view
        }
        function goTo(screen, step) {
            if (screen.vm.state.step === "name") screen.vm.emailController.text = "lea.brandt@example.de"
            for (let i = 0; i < 8 && screen.vm.state.step !== step; ++i) {
                if (screen.vm.state.step === "prescriptionForm") screen.vm.chooseFormType("statutory")
                screen.vm.next()
            }
            compare(screen.vm.state.step, step)
            return stepView(screen, step)
        }

        function test_focus_when_a_step_opens_data() {
            return [
                { tag: "name", step: "name", field: "wizardFirstName" },
                { tag: "contact", step: "contact", field: "wizardEmail" },
                { tag: "availability", step: "availability", field: "wizardAvailability" },
            ]
        }
        function test_focus_when_a_step_opens(data) {
            const screen = open("new")
            const view = goTo(screen, data.step)
            const field = find(view, data.field)
            verify(field)
            tryVerify(() => field.inputHasFocus)
        }

        function test_enter_in_a_field_goes_on_data() {
            return [
                { tag: "last name", step: "name", field: "wizardLastName", next: "contact" },
                { tag: "e-mail", step: "contact", field: "wizardEmail", next: "prescriptionForm" },
                { tag: "phone", step: "contact", field: "wizardPhone", next: "prescriptionForm" },
                { tag: "count", step: "prescriptions", field: "wizardDraftCount", next: "treatments" },
            ]
        }
        function test_enter_in_a_field_goes_on(data) {
            const screen = open("new")
            const view = goTo(screen, data.step)
            const field = find(view, data.field)
            field.focusInput()
            tryVerify(() => field.inputHasFocus)
            keyClick(Qt.Key_Return)
            compare(screen.vm.state.step, data.next)
        }

        function test_an_address_the_mail_field_refuses_keeps_the_contact_step() {
            const screen = open("new")
            const view = goTo(screen, "contact")
            const field = find(view, "wizardEmail")
            screen.vm.emailController.text = ""
            field.focusInput()
            tryVerify(() => field.inputHasFocus)
            for (const c of "juergen@oeztuerk") keyClick(c)
            compare(screen.vm.emailController.text, "juergen@oeztuerk")
            verify(!screen.vm.canProceed)
            keyClick(Qt.Key_Return)
            compare(screen.vm.state.step, "contact")
            compare(field.errorText, "Bitte eine gültige E-Mail-Adresse eingeben.")
            // Completing the address takes the message away and lets the step go on.
            for (const c of ".de") keyClick(c)
            compare(field.errorText, "")
            verify(screen.vm.canProceed)
            keyClick(Qt.Key_Return)
            compare(screen.vm.state.step, "prescriptionForm")
        }

        function test_enter_on_the_availability_finishes() {
            const before = samples.finishCalls
            const screen = open("new")
            const field = find(goTo(screen, "availability"), "wizardAvailability")
            tryVerify(() => field.inputHasFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => samples.finishCalls === before + 1)
        }

        function test_picked_first_name_moves_on_to_the_last_name_after_the_frame() {
            const screen = open("new")
            const view = stepView(screen, "name")
            const first = find(view, "wizardFirstName")
            const last = find(view, "wizardLastName")
            screen.vm.firstNameController.text = "Mari"
            verify(screen.vm.firstNameSuggestions.length === 1)
            const picked = screen.vm.firstNameSuggestions[0]
            first.focusInput()
            first._selectSuggestion(picked)
            compare(screen.vm.firstNameController.text, picked)
            verify(!last.inputHasFocus)
            tryVerify(() => last.inputHasFocus)
        }

        function test_picked_street_moves_on_to_the_house_number_after_the_frame() {
            const screen = open("new")
            const view = stepView(screen, "name")
            mouseClick(find(view, "wizardMoreFieldsToggle"))
            compare(find(view, "wizardMoreFieldsToggle").label, "Weniger Felder anzeigen")
            const street = find(view, "wizardStreet")
            const house = find(view, "wizardHouseNumber")
            verify(street && house)
            screen.vm.streetController.text = "Linden"
            compare(street.suggestions, ["Lindenstraße", "Lindenallee", "Lindenthalgürtel"])
            street.focusInput()
            street._selectSuggestion("Lindenallee")
            compare(screen.vm.streetController.text, "Lindenallee")
            compare(screen.vm.streetSuggestionNames, [])
            verify(!house.inputHasFocus)
            tryVerify(() => house.inputHasFocus)
            // Closing the block keeps what was typed.
            mouseClick(find(view, "wizardMoreFieldsToggle"))
            compare(find(view, "wizardStreet"), null)
            compare(screen.vm.streetController.text, "Lindenallee")
        }

        function test_salutation_chosen_by_hand_survives_the_first_name() {
            // Suggested from the first name while nothing was chosen by hand.
            const suggested = open("new")
            suggested.vm.firstNameController.text = "Maria"
            compare(suggested.vm.titleName, "frau")
            compare(suggested.vm.genderName, "female")

            const screen = open("new")
            const view = stepView(screen, "name")
            const title = find(view, "wizardTitleField")
            const gender = find(view, "wizardGenderField")
            title._choose(2)
            gender._choose(2)
            compare(screen.vm.titleName, "dr")
            compare(screen.vm.genderName, "diverse")
            screen.vm.firstNameController.text = "Maria"
            compare(screen.vm.titleName, "dr")
            compare(screen.vm.genderName, "diverse")
            compare(title.value.label, "Dr.")
            compare(gender.value.label, "divers")
            compare(gender.items.length, 3)
        }

        function test_form_type_chips_and_their_hint() {
            const screen = open("new")
            const view = goTo(screen, "prescriptionForm")
            compare(find(view, "wizardFormTypeHint"), null)
            const cases = [["Kasse Blanko", "Blankoverordnung"], ["Kasse", ""], ["Zahnarzt", "Zahnärztliche Verordnung"],
                           ["Entlassmanagement", "Entlassmanagement:"], ["Berufsgenossenschaft", "Berufsgenossenschaft (Formular F 2400)"],
                           ["Privat", ""], ["Sonstiges", ""]]
            for (const [chip, hint] of cases) {
                mouseClick(find(view, "wizardChip_" + chip))
                verify(find(view, "wizardChip_" + chip).selected, chip)
                const shown = find(view, "wizardFormTypeHint")
                if (hint === "") compare(shown, null, chip)
                else verify(shown && shown.text.startsWith(hint), chip)
            }
        }

        function test_two_drafts_have_headings_and_no_add_button() {
            const screen = open("new")
            let view = goTo(screen, "prescriptions")
            compare(view.title, "Wie viele Termine hat das Rezept?")
            compare(find(view, "wizardDraftHeading"), null)
            verify(find(view, "wizardChip_Sporttherapie") !== null)
            mouseClick(find(view, "wizardAddPrescription"))
            tryVerify(() => find(view, "wizardAddPrescription") === null)
            compare(view.title, "Wie viele Termine haben die Rezepte?")
            const first = find(view, "wizardDraft_1"), second = find(view, "wizardDraft_2")
            compare(find(first, "wizardDraftHeading").text, "Physiotherapie-Rezept")
            compare(find(second, "wizardDraftHeading").text, "Sporttherapie-Rezept")
            compare(find(first, "wizardChip_Sporttherapie"), null)
            compare(find(second, "wizardChip_Physiotherapie"), null)
            // Removing one leaves a single draft without heading and without "Entfernen".
            mouseClick(find(second, "wizardDraftRemove"))
            tryVerify(() => find(view, "wizardDraft_2") === null)
            compare(find(view, "wizardDraftRemove"), null)
            verify(find(view, "wizardAddPrescription") !== null)
        }

        function test_treatment_lines_for_no_match_and_an_empty_catalogue() {
            const screen = open("new")
            screen.vm.addDraft()
            const view = goTo(screen, "treatments")
            const physio = find(view, "wizardDraft_1"), sport = find(view, "wizardDraft_2")
            compare(find(sport, "wizardNoTreatments").text, "Für diesen Rezepttyp sind noch keine Behandlungen hinterlegt.")
            compare(find(physio, "wizardNoTreatments"), null)
            mouseClick(find(physio, "wizardChip_Manuelle Therapie"))
            compare(screen.vm.drafts[0].treatments.filter(t => t.selected).map(t => t.label), ["Manuelle Therapie"])
            screen.vm.treatmentSearchController.text = "kg"
            tryVerify(() => find(view, "wizardChip_Manuelle Therapie") === null)
            verify(find(view, "wizardChip_Krankengymnastik") !== null)
            screen.vm.treatmentSearchController.text = "Fango"
            tryVerify(() => {
                const line = find(find(view, "wizardDraft_1"), "wizardNoTreatments")
                return line !== null && line.text === "Keine Behandlung passt zur Suche."
            })
            compare(find(find(view, "wizardDraft_2"), "wizardNoTreatments").text, "Keine Behandlung passt zur Suche.")
        }
    }
}
