import QtQuick
import QtTest
import Halvex

Item {
    id: testCase
    width: 800
    height: 600

    property var submitted: []
    property var legacy: []
    property var results: []
    property bool answered: false

    DialogLayer {}
    Component {
        id: embedded
        PinEntryDialog {
            width: 800
            height: 600
            title: "Entsperren"
            message: "Gib deinen PIN ein."
            pinLength: 6
            showCancel: false
            submitAction: function(pin) { testCase.submitted = testCase.submitted.concat([pin]) }
        }
    }


    TestCase {
        name: "PinEntry"
        when: windowShown

        // No layout in the subtree is pending (positioners, layouts and views arrange their items when
        // polished): a click before that lands where an item stood before.
        function laidOut(item) {
            if (!item || isPolishScheduled(item)) return false
            for (let i = 0; i < item.children.length; ++i) if (!laidOut(item.children[i])) return false
            return true
        }
        function openNewPin() {
            testCase.answered = false
            PinDialogs.promptForNewPin(4, "Lege einen PIN für Lena Wagner fest.", "Neuer PIN").then(function(pin) {
                testCase.results = testCase.results.concat([pin]); testCase.answered = true })
            tryCompare(DialogHost, "openCount", 1)
            const layer = findChild(testCase, "dialogLayer")
            tryVerify(() => laidOut(layer.children[layer.children.length - 1].contentHolder), 5000, "the dialog is laid out")
            return layer.children[layer.children.length - 1].contentHolder.children[0]
        }

        function type(text) {
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }

        function init() {
            testCase.submitted = []
            testCase.legacy = []
            testCase.results = []
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }

        function test_digitsAreHiddenAndTheLastOneSubmits() {
            const d = createTemporaryObject(embedded, testCase)
            tryVerify(() => d.pinField && d.pinField.activeFocus)
            type("48a2")
            compare(d.pinField.text, "482")
            compare(findChild(d, "digit_0").text, "•")
            compare(findChild(d, "digit_2").text, "•")
            compare(findChild(d, "digit_3").text, "0")
            fuzzyCompare(findChild(d, "digit_3").color.a, 0.62, 0.01)
            compare(findChild(d, "digit_0").color, ThemeHelpers.onPrimary)
            keyClick(Qt.Key_Return)  // fewer digits: nothing
            wait(20)
            compare(testCase.submitted, [])
            type("917")
            tryVerify(() => testCase.submitted.length === 1)
            compare(testCase.submitted[0], "482917")
            compare(DialogHost.openCount, 0)
        }

        function test_pasteKeepsTheFirstDigits() {
            const d = createTemporaryObject(embedded, testCase)
            tryVerify(() => d.pinField && d.pinField.activeFocus)
            d.pinField.insert(0, "12 34-5678 90")
            compare(d.pinField.text, "123456")
            tryVerify(() => testCase.submitted.length === 1)
        }

        function test_callerErrorFirstAndClearsOnlyWhenNew() {
            const d = createTemporaryObject(embedded, testCase, {
                validator: function(pin) { return pin === "000000" ? "Eigener Fehler" : undefined } })
            tryVerify(() => d.pinField && d.pinField.activeFocus)
            type("000000")
            tryCompare(d, "ownError", "Eigener Fehler")
            compare(findChild(d, "pinErrorText").text, "Eigener Fehler")
            compare(d.pinField.text, "")
            d.errorText = "Falscher PIN. Noch 2 Versuche."
            type("12")
            d.errorText = "Falscher PIN. Noch 2 Versuche."  // the same text again: the field stays
            compare(d.pinField.text, "12")
            compare(findChild(d, "pinErrorText").text, "Falscher PIN. Noch 2 Versuche.")
            d.errorText = "Zu viele Versuche. Bitte warte 30 Sekunden."
            compare(d.pinField.text, "")
            tryVerify(() => d.pinField.activeFocus)
        }

        function test_legacyLengthCallsTheLegacyAction() {
            const d = createTemporaryObject(embedded, testCase, {
                legacyLength: 4, legacySubmitAction: function(pin) { testCase.legacy = testCase.legacy.concat([pin]) } })
            tryVerify(() => d.pinField && d.pinField.activeFocus)
            type("4821")
            tryVerify(() => testCase.legacy.length === 1)
            compare(testCase.legacy[0], "4821")
            compare(testCase.submitted, [])
            // Without its action the legacy length is no path.
            const plain = createTemporaryObject(embedded, testCase, { legacyLength: 4 })
            tryVerify(() => plain.pinField.activeFocus)
            type("4821")
            wait(20)
            compare(testCase.legacy.length, 1)
            compare(testCase.submitted, [])
        }

        function test_newPinWeakConfirmMismatchAndMatch() {
            const d = openNewPin()
            compare(findChild(d, "dialogTitle").text, "Neuer PIN")
            tryVerify(() => d.pinField && d.pinField.activeFocus)
            type("1234")
            tryCompare(d, "ownError", "PIN zu einfach. Keine fortlaufende Zahlenfolge.")
            verify(!d.confirming)
            type("1985")
            tryCompare(d, "ownError", "PIN zu einfach. Keine Jahreszahlen.")
            type("4829")
            tryVerify(() => d.confirming)
            compare(findChild(d, "dialogTitle").text, "PIN bestätigen")
            compare(findChild(d, "pinMessage").text, "Gib denselben PIN erneut ein.")
            compare(d.ownError, "")
            compare(d.pinField.text, "")
            type("4828")
            tryCompare(d, "ownError", "Die PINs stimmen nicht überein.")
            verify(d.confirming)
            type("4829")
            tryVerify(() => testCase.answered)
            compare(testCase.results, ["4829"])
        }

        function test_cancellingTheNewPinGivesNone() {
            const d = openNewPin()
            const cancel = findChild(d, "pinCancel")
            mouseClick(cancel, cancel.width - 30, cancel.height / 2)
            tryVerify(() => testCase.answered)
            compare(testCase.results, [undefined])
        }

        function test_generatedPinDisplayClosesOnUnderstood() {
            testCase.answered = false
            DialogHost.showDialog("GeneratedPinDisplay", { title: "PIN von Sophie Brandt", message: "Nur persönlich weitergeben.", pin: "582039" })
                .then(function(r) { testCase.results = [r]; testCase.answered = true })
            tryCompare(DialogHost, "openCount", 1)
            const layer = findChild(testCase, "dialogLayer")
            tryVerify(() => laidOut(layer.children[layer.children.length - 1].contentHolder), 5000, "the dialog is laid out")
            const d = layer.children[layer.children.length - 1].contentHolder.children[0]
            const pin = findChild(d, "pinText")
            compare(pin.text, "582039")
            compare(pin.font.letterSpacing, 10)
            compare(pin.font.weight, Font.Bold)
            mouseClick(findChild(d, "understood"))
            tryVerify(() => testCase.answered)
            compare(testCase.results, [undefined])
        }

        function test_weakPinReasonForViews() {
            compare(PinDialogs.weakPinReason(" 7777 "), "Keine drei gleichen Ziffern hintereinander.")
            compare(PinDialogs.weakPinReason("5820"), "")
        }
    }
}
