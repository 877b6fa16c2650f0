import QtQuick
import QtTest
import Halvex
import HalvexTest

// "Zahlungsgrund" in the dialog host: the confirm button follows the trimmed text, a suggestion
// replaces the text, and cancelling or tapping outside gives no result.
Item {
    id: testCase
    width: 1000
    height: 700

    property var results: []
    property bool answered: false

    DialogLayer {}

    TestCase {
        name: "ManualPaymentReasonDialog"
        when: windowShown

        function open() {
            testCase.answered = false
            testCase.results = []
            DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/invoice/views/ManualPaymentReasonDialog.qml", {})
                .then(r => { testCase.results = [r]; testCase.answered = true })
            tryCompare(DialogHost, "openCount", 1)
            const d = findChild(testCase, "manualPaymentReasonDialog")
            waitForRendering(d)
            return d
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }

        function test_confirmFollowsTheTrimmedText_data() {
            return [
                { tag: "blanks only", typed: "   ", enabled: false },
                { tag: "a word and a blank", typed: "Bar ", enabled: true, result: "Bar" },
                { tag: "empty", typed: "", enabled: false },
            ]
        }
        function test_confirmFollowsTheTrimmedText(data) {
            const d = open()
            tryVerify(() => d.field.input && d.field.input.activeFocus)
            d.controller.text = data.typed
            compare(d.canConfirm, data.enabled)
            compare(d.confirmButton.interactive, data.enabled)
            mouseClick(d.confirmButton)
            if (!data.enabled) {
                wait(50)
                compare(testCase.answered, false)
                compare(DialogHost.openCount, 1)
                return
            }
            tryVerify(() => testCase.answered)
            compare(testCase.results, [data.result])
        }

        function test_suggestionReplacesTheTextCursorAtItsEnd() {
            const d = open()
            d.controller.text = "Überweisung"
            d.field.input.focus = false
            tryVerify(() => !d.field.input.activeFocus)
            mouseClick(findChild(d, "suggestion_Mit Karte bezahlt"))
            compare(d.controller.text, "Mit Karte bezahlt")
            tryVerify(() => d.field.input.activeFocus)
            compare(d.field.input.cursorPosition, "Mit Karte bezahlt".length)
            mouseClick(d.confirmButton)
            tryVerify(() => testCase.answered)
            compare(testCase.results, ["Mit Karte bezahlt"])
        }

        function test_cancelAndOutsideGiveNoResult_data() {
            return [ { tag: "Abbrechen", outside: false }, { tag: "tap outside", outside: true } ]
        }
        function test_cancelAndOutsideGiveNoResult(data) {
            const d = open()
            d.controller.text = "Bar bezahlt"
            if (data.outside) mouseClick(testCase, 5, 5)
            else mouseClick(d.cancelButton)
            tryVerify(() => testCase.answered)
            compare(testCase.results, [undefined])
            compare(DialogHost.openCount, 0)
        }

        function test_layout() {
            const d = open()
            compare(findChild(d, "dialogTitle").text, "Zahlungsgrund")
            compare(findChild(d, "dialogCard").radius, 36)
            compare(findChild(d, "dialogCard").width, 480 + 48)
            compare(findChild(d, "reasonField").label, "Grund")
            compare(findChild(d, "reasonConfirm").label, "Bestätigen")
        }
    }
}
