import QtQuick
import QtTest
import Halvex
import HalvexTest

// The editor of the texts patients sign over sample practices: the text it opens with, the warning
// and the reset button following each keystroke, placeholders put at the cursor (appended when the
// field never had one, a selection replaced), the preview with the practice's data, and the save
// that waits for the practice record.
Item {
    id: root
    width: 1200
    height: 900

    TestOfficeCatalog { id: samples }
    Component { id: editorComponent; PracticeDocumentEditorScreen { anchors.fill: parent; model: null } }
    DialogLayer {}

    TestCase {
        name: "PracticeDocumentEditorScreen"
        when: windowShown

        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function open(kind, variant) {
            const screen = createTemporaryObject(editorComponent, root)
            screen.model = samples.editor(kind, variant, screen)
            waitForRendering(screen)
            // A read-only field has no input.
            tryVerify(() => screen.field !== null && (screen.field.readMode || screen.field.input !== null))
            return screen
        }
        function shown(screen, name) {
            const item = findChild(screen, name)
            return item !== null && item.visible
        }
        function input(screen) { return screen.field.input }

        function test_theFieldOpensWithTheKindsTextAndTheWarningFollowsEachKeystroke_data() {
            return [
                { tag: "no stored row", kind: "datenschutz", variant: "default", first: "# Informationen zur Erhebung personenbezogener Daten", reset: false },
                { tag: "consent without row", kind: "einwilligung", variant: "default",
                  first: "# Einwilligungserklärung zur Erhebung und Übermittlung von Patientendaten", reset: false },
                { tag: "own wording", kind: "datenschutz", variant: "own", first: "# Unsere Hinweise zum Datenschutz", reset: true },
            ]
        }
        function test_theFieldOpensWithTheKindsTextAndTheWarningFollowsEachKeystroke(data) {
            const screen = open(data.kind, data.variant)
            const m = screen.model
            compare(m.text.text.split("\n")[0], data.first)
            compare(shown(screen, "editorReset"), data.reset)
            verify(!shown(screen, "editorWarning"))
            mouseClick(input(screen), 20, 20)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_X)
            tryVerify(() => shown(screen, "editorWarning"))
            verify(m.hasChanges)
            verify(shown(screen, "editorReset"))
            keyClick(Qt.Key_Backspace)
            tryVerify(() => !shown(screen, "editorWarning"))
            compare(shown(screen, "editorReset"), data.reset)
        }

        // Each case: the cursor (or selection) set before the chip is pressed (none: the field never had
        // the cursor), the text and cursor afterwards.
        function test_placeholdersGoToTheCursor_data() {
            return [
                { tag: "never had the cursor: appended", start: -1, end: -1, text: "Hallo {{praxis}}{{praxis}}", cursor: 26 },
                { tag: "collapsed cursor: inserted", start: 0, end: 0, text: "{{praxis}}Hallo {{praxis}}", cursor: 10 },
                { tag: "selection: replaced", start: 0, end: 5, text: "{{praxis}} {{praxis}}", cursor: 10 },
            ]
        }
        function test_placeholdersGoToTheCursor(data) {
            const screen = open("einwilligung", "default")
            screen.model.text.text = "Hallo {{praxis}}"
            if (data.start >= 0) {
                mouseClick(input(screen), 5, 5)
                input(screen).select(data.start, data.end)
            }
            const chip = findChild(screen, "placeholderChip_{{praxis}}")
            verify(chip)
            const scroll = findChild(screen, "detailScroll")
            scroll.contentY = Math.max(0, scroll.contentY + chip.mapToItem(scroll, 0, 0).y - 200)
            waitForRendering(screen)
            mouseClick(chip)
            compare(screen.model.text.text, data.text)
            compare(input(screen).cursorPosition, data.cursor)
            compare(input(screen).selectionStart, input(screen).selectionEnd)
        }

        function test_resetFillsTheDefaultAndThePreviewShowsThePracticeData() {
            const screen = open("datenschutz", "own")
            const paper = findChild(screen, "editorPaper")
            verify(paper.text.indexOf("Die Physiotherapie am Stadtpark verarbeitet") >= 0, paper.text)
            verify(paper.text.indexOf("Katrin Brandt, Parkstraße 12, 79098 Freiburg im Breisgau") >= 0, paper.text)
            mouseClick(findChild(screen, "editorReset"))
            tryVerify(() => shown(screen, "editorWarning"))
            verify(screen.model.isDefault)
            verify(!shown(screen, "editorReset"))
            verify(paper.text.indexOf("{{") < 0, paper.text)
            verify(paper.text.indexOf("Physiotherapie am Stadtpark") >= 0)
        }

        function test_savingWaitsForThePracticeRecordAndTheRight_data() {
            return [
                { tag: "practice loaded", variant: "default", canSave: true, label: "Speichern" },
                { tag: "practice not yet loaded", variant: "noPractice", canSave: false, label: "Speichern" },
                { tag: "without the right", variant: "readonly", canSave: false, label: "" },
            ]
        }
        function test_savingWaitsForThePracticeRecordAndTheRight(data) {
            const screen = open("einwilligung", data.variant)
            screen.model.text.text = screen.model.text.text + "\nNeu"
            compare(screen.model.canSave, data.canSave)
            const page = findChild(screen, "detailScreen")
            compare(page.primaryActionLabel, data.label)
            compare(page.primaryAction !== null, data.canSave)
            if (data.variant === "readonly") {
                verify(!findChild(screen, "placeholderChip_{{praxis}}").children[1].enabled)
                verify(screen.field.readMode)
            }
        }
    }
}
