import QtQuick
import QtTest
import Halvex

Item {
    id: testCase
    width: 800
    height: 600

    property int filterClicks: 0

    Component { id: controllerComponent; TextController {} }
    Component { id: searchComponent; FieldOutlinedSearch { width: 320 } }
    Component { id: outlinedComponent; FieldOutlinedText { width: 320; hint: "Passwort" } }
    Component { id: plainComponent; FieldInput { width: 320; label: "Praxisname" } }
    Component {
        id: pairComponent
        FieldPairRow {
            width: 500
            leftField: FieldText { label: "Vorname" }
            rightField: FieldText { label: "Nachname" }
        }
    }
    Component {
        id: singleComponent
        FieldPairRow {
            width: 500
            leftField: FieldText { label: "Straße" }
        }
    }

    TestCase {
        name: "InputFields"
        when: windowShown

        function init() { testCase.filterClicks = 0 }

        function test_searchWithFilterButton() {
            const c = createTemporaryObject(controllerComponent, testCase)
            const s = createTemporaryObject(searchComponent, testCase,
                                            { controller: c, showFilterButton: true, filterAction: function() { testCase.filterClicks++ } })
            compare(s.input.placeholderText, "Suchen")
            // The hint begins after the caret, which stands at the start of the empty line.
            const hint = findChild(s.input, "fieldHint")
            verify(hint.visible)
            compare(hint.text, "Suchen")
            s.focusInput()
            verify(hint.x >= s.input.cursorRectangle.x + s.input.cursorRectangle.width + 1)
            compare(s.trailing, "filter")
            mouseClick(s.trailingButton)
            compare(testCase.filterClicks, 1)
            s.focusInput()
            keyClick("w")
            compare(c.text, "w")
            verify(!hint.visible)
            compare(s.trailing, "clear")
            mouseClick(s.trailingButton)  // empties the caller's controller
            compare(c.text, "")
            compare(s.input.text, "")
            compare(s.trailing, "filter")
        }

        function test_searchWithoutFilterShowsNothingWhileEmpty() {
            const c = createTemporaryObject(controllerComponent, testCase)
            const s = createTemporaryObject(searchComponent, testCase, { controller: c })
            compare(s.trailing, "")
            verify(!s.trailingButton.visible)
            c.text = "Wagner"
            compare(s.input.text, "Wagner")
            verify(s.trailingButton.visible)
        }

        function test_passwordStartsHiddenAndTheEyeToggles() {
            const c = createTemporaryObject(controllerComponent, testCase, { text: "geheim123" })
            const p = createTemporaryObject(outlinedComponent, testCase, { controller: c, isPassword: true, showClearButton: true })
            compare(p.trailing, "eye")
            verify(p.obscured)
            compare(p.input.echoMode, TextInput.Password)
            compare(p.trailingButton.icon, FieldIcons.VisibilityOff)
            mouseClick(p.trailingButton)
            verify(!p.obscured)
            compare(p.input.echoMode, TextInput.Normal)
            compare(p.trailingButton.icon, FieldIcons.Visibility)
            mouseClick(p.trailingButton)
            verify(p.obscured)
        }

        function test_outlinedBorder() {
            const c = createTemporaryObject(controllerComponent, testCase)
            const plain = createTemporaryObject(outlinedComponent, testCase, { controller: c })
            compare(plain.border.width, 0)
            compare(plain.radius, 32)
            const framed = createTemporaryObject(outlinedComponent, testCase, { controller: c, borderColor: "#FFC75F" })
            compare(framed.border.width, 1.5)
        }

        function test_plainInputWritesTheController() {
            const c = createTemporaryObject(controllerComponent, testCase)
            const f = createTemporaryObject(plainComponent, testCase, { controller: c })
            f.focusInput()
            keyClick("P")
            compare(c.text, "P")
            compare(findChild(f, "underline").height, 2)
        }

        function test_plainInputHintBeginsAfterTheCaretAndAnErrorTakesItsKeptLine() {
            const c = createTemporaryObject(controllerComponent, testCase)
            const f = createTemporaryObject(plainComponent, testCase, { controller: c, hint: "z. B. Physio am Markt" })
            f.focusInput()
            const hint = findChild(f, "inputHint")
            tryVerify(() => hint.visible)
            // The caret's delegate is 2 wide at the start of the line; the hint's first letter lies past it.
            const caret = f.input.cursorDelegate ? f.input.cursorRectangle.x + 2 : f.input.cursorRectangle.x + 1
            verify(hint.x >= caret + 1, "hint at " + hint.x + ", caret ends at " + caret)
            // The message's line is kept free: the input does not grow when one appears.
            const plainHeight = f.height
            f.errorText = "Pflichtfeld"
            verify(findChild(f, "inputError").visible)
            compare(f.height, plainHeight)
            compare(findChild(f, "underline").color, ThemeHelpers.error)
            // Without that room it grows by the message.
            const bare = createTemporaryObject(plainComponent, testCase, { controller: c, reserveErrorLine: false })
            const bareHeight = bare.height
            bare.errorText = "Pflichtfeld"
            verify(bare.height > bareHeight)
        }

        function test_pairRowStacksBelow600_data() {
            return [
                { tag: "599", windowWidth: 599, stacked: true },
                { tag: "600", windowWidth: 600, stacked: false },
            ]
        }
        function test_pairRowStacksBelow600(data) {
            const row = createTemporaryObject(pairComponent, testCase, { windowWidth: data.windowWidth })
            compare(row.stacked, data.stacked)
            if (data.stacked) {
                compare(row.leftField.width, 500)
                compare(row.rightField.width, 500)
                compare(row.rightField.x, 0)
                compare(row.rightField.y, row.leftField.height + 8)
            } else {
                compare(row.leftField.width, 242)
                compare(row.rightField.x, 258)
                compare(row.rightField.y, 0)
            }
            const single = createTemporaryObject(singleComponent, testCase, { windowWidth: data.windowWidth })
            verify(!single.stacked)
            compare(single.leftField.width, 500)
        }
    }
}
