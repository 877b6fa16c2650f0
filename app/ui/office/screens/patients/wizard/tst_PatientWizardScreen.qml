import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1000
    height: 760

    TestPatientWizard { id: samples }
    DialogLayer { id: dialogs; z: 10 }

    Component {
        id: screenComponent
        PatientWizardScreen { anchors.fill: parent }
    }
    Component {
        id: fieldComponent
        TextField { width: 200; height: 40 }
    }

    TestCase {
        name: "PatientWizardScreen"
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
        function cleanup() { DialogHost.dismissAll() }

        function test_frame_of_a_new_patient() {
            const screen = open("new")
            compare(find(screen, "wizardTitle").text, "Patient anlegen")
            compare(find(screen, "wizardProgress").label, "Neuer Patient")
            compare(screen.vm.activeSteps, ["name", "contact", "prescriptionForm", "prescriptions", "treatments",
                                            "therapists", "availability"])
            tryVerify(() => find(screen, "wizardStep_name") !== null)
            compare(find(screen, "wizardBack"), null)
            compare(find(screen, "wizardSkip"), null)
            verify(find(screen, "wizardFullForm") !== null)
            const main = find(screen, "wizardMain")
            compare(main.label, "Weiter")
            // Lea Brandt is typed already: the name page lets the user go on.
            verify(main.interactive)
            verify(find(screen, "wizardCard").width <= 680)
        }

        function test_cancel_asks_only_when_something_was_typed() {
            const screen = open("new")
            // The name from the search is the route's, not typed here: leaving asks nothing.
            verify(!screen.vm.hasEnteredData)
            mouseClick(find(screen, "wizardCancel"))
            wait(0)
            compare(DialogHost.openCount, 0)
            screen.vm.phoneController.text = "0761 123456"
            verify(screen.vm.hasEnteredData)
            mouseClick(find(screen, "wizardCancel"))
            tryCompare(DialogHost, "openCount", 1)
            tryVerify(() => find(dialogs, "dialogDiscardChanges") !== null)
        }

        function test_enter_keys() {
            const screen = open("new")
            const field = createTemporaryObject(fieldComponent, root)
            // Enter in a text field belongs to the field.
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(screen.vm.state.step, "name")
            // Outside any text field Enter goes on, the keypad's Enter as well.
            root.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(screen.vm.state.step, "contact")
            verify(find(screen, "wizardBack") !== null)
            // The contact page blocks without e-mail or phone: Enter does nothing.
            keyClick(Qt.Key_Enter)
            compare(screen.vm.state.step, "contact")
            screen.vm.phoneController.text = "0761 123456"
            keyClick(Qt.Key_Enter)
            compare(screen.vm.state.step, "prescriptionForm")
            // Escape and other keys are none of the wizard's.
            keyClick(Qt.Key_Escape)
            compare(screen.vm.state.step, "prescriptionForm")
            tryVerify(() => find(screen, "wizardStep_prescriptionForm") !== null)
        }

        function test_enter_under_a_dialog_is_left_alone() {
            const screen = open("new")
            DialogHost.showDialog("DialogAlert", { title: "Frage", message: "Weiter?", confirmLabel: "Ja" })
            tryVerify(() => DialogHost.openCount === 1)
            root.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(screen.vm.state.step, "name")
        }

        function test_last_step_finishes_once_and_freezes_the_buttons() {
            const before = samples.finishCalls
            const screen = open("given")
            compare(find(screen, "wizardTitle").text, "Termine vorbereiten")
            compare(find(screen, "wizardProgress").label, "Termine planen")
            compare(screen.vm.state.step, "noActivePrescription")
            compare(find(screen, "wizardMain").label, "Neues Rezept erstellen")
            mouseClick(find(screen, "wizardSkip"))
            compare(screen.vm.state.step, "availability")
            const main = find(screen, "wizardMain")
            compare(main.label, "Termine planen")
            root.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => samples.finishCalls === before + 1)
            compare(main.label, "Wird übernommen …")
            verify(!main.interactive)
            verify(!find(screen, "wizardCancel").interactive)
            verify(!find(screen, "wizardFullForm").interactive)
            // Enter while the finish runs is consumed and starts nothing.
            keyClick(Qt.Key_Return)
            mouseClick(main)
            wait(50)
            compare(samples.finishCalls, before + 1)
        }

        function test_new_patient_labels_on_the_last_step() {
            const slotScreen = open("newSlot")
            compare(find(slotScreen, "wizardTitle").text, "Patient anlegen")
            samples.walkToLastStep(slotScreen.vm)
            compare(slotScreen.vm.state.step, "treatments")
            compare(find(slotScreen, "wizardMain").label, "Patient und Termin erstellen")
            const screen = open("new")
            samples.walkToLastStep(screen.vm)
            compare(screen.vm.state.step, "availability")
            const main = find(screen, "wizardMain")
            compare(main.label, "Anlegen und Termine planen")
            mouseClick(main)
            tryCompare(main, "label", "Wird angelegt …")
        }

        function test_nothing_to_ask_finishes_by_itself_exactly_once() {
            const before = samples.finishCalls
            const screen = open("ready")
            compare(find(screen, "wizardTitle").text, "Termin erstellen")
            compare(find(screen, "wizardProgress").label, "Termin erstellen")
            tryVerify(() => find(screen, "wizardStep_loading") !== null)
            tryVerify(() => samples.finishCalls === before + 1)
            compare(find(screen, "wizardMain").label, "Wird übernommen …")
            // Later rebuilds start no second finish.
            screen.vm.availabilityController.text = "vormittags"
            wait(100)
            compare(samples.finishCalls, before + 1)
        }
    }
}
