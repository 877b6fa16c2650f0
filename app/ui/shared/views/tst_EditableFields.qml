import QtQuick
import QtTest
import Halvex

Item {
    id: testCase
    width: 800
    height: 600

    property var log: []
    function record(what) { log = log.concat([what]) }

    Component { id: controllerComponent; TextController {} }
    Component {
        id: textComponent
        EditableTextField {
            width: 400
            icon: FormIcons.Edit
            confirmIcon: FormIcons.Send
            submitAction: function(t) { testCase.record(t) }
        }
    }
    Component {
        id: dropDownComponent
        EditableDropDown {
            id: dd
            width: 400
            icon: FormIcons.Calendar
            placeholder: "Wochentag wählen"
            items: ["Montag", "Dienstag", "Mittwoch"]
            changedAction: function(v) { testCase.record(v); dd.value = v }
        }
    }
    Component {
        id: multiComponent
        EditableDropDownMultiSelect {
            id: m
            width: 400
            icon: FormIcons.Calendar
            items: ["Mo", "Di", "Mi", "Do"]
            selectedValues: ["Di"]
            summaryText: selectedValues.join(", ")
            toggleAction: function(v, on) {
                testCase.record(v + "=" + on)
                m.selectedValues = on ? m.selectedValues.concat([v]) : m.selectedValues.filter(x => x !== v)
            }
        }
    }
    Component { id: imageComponent; EditableImage { width: 400; action: function() { testCase.record("image") } } }

    TestCase {
        name: "EditableFields"
        when: windowShown

        function init() { testCase.log = [] }
        // No layout in the subtree is pending (positioners, layouts and views arrange their items when
        // polished): a click before that lands where an item stood before.
        function laidOut(item) {
            if (!item || isPolishScheduled(item)) return false
            for (let i = 0; i < item.children.length; ++i) if (!laidOut(item.children[i])) return false
            return true
        }

        function test_startsEditingOnlyWhenEmpty_data() {
            return [
                { tag: "empty", text: "", editing: true },
                { tag: "with text", text: "Mo 8-12", editing: false },
            ]
        }
        function test_startsEditingOnlyWhenEmpty(data) {
            const c = createTemporaryObject(controllerComponent, testCase, { text: data.text })
            const f = createTemporaryObject(textComponent, testCase, { controller: c, editWhenEmpty: true })
            compare(f.editing, data.editing)
            if (!data.editing) {
                compare(findChild(f, "lineText").text, "Mo 8-12")
                mouseClick(f)
                verify(f.editing)
            }
            verify(f.input !== null)
            compare(findChild(f, "confirmButton").icon, FormIcons.Send)
        }

        function test_confirm_data() {
            return [
                { tag: "returns to the line", keep: false, editing: false },
                { tag: "keeps editing", keep: true, editing: true },
            ]
        }
        function test_confirm(data) {
            const c = createTemporaryObject(controllerComponent, testCase, { text: "" })
            const f = createTemporaryObject(textComponent, testCase, { controller: c, editWhenEmpty: true, keepEditingAfterSubmit: data.keep })
            f.input.focusInput()
            keyClick("D")
            keyClick("i")
            mouseClick(findChild(f, "confirmButton"))
            compare(testCase.log, ["Di"])
            compare(f.editing, data.editing)
            if (!data.editing) compare(findChild(f, "lineText").text, "Di")
            else {
                // Enter confirms the same way.
                f.input.focusInput()
                keyClick(Qt.Key_Return)
                compare(testCase.log, ["Di", "Di"])
                verify(f.editing)
            }
        }

        function test_savingIgnoresEnter() {
            const c = createTemporaryObject(controllerComponent, testCase, { text: "Di 9-13" })
            const f = createTemporaryObject(textComponent, testCase, { controller: c, saving: true })
            mouseClick(f)
            verify(f.editing)
            verify(findChild(f, "savingSpinner").visible)
            verify(!findChild(f, "confirmButton").visible)
            f.input.focusInput()
            keyClick(Qt.Key_Return)
            compare(testCase.log, [])
            verify(f.editing)
            f.saving = false
            keyClick(Qt.Key_Return)
            compare(testCase.log, ["Di 9-13"])
        }

        function test_tapActionNeverEdits() {
            const c = createTemporaryObject(controllerComponent, testCase, { text: "" })
            const f = createTemporaryObject(textComponent, testCase, {
                controller: c, tapAction: function() { testCase.record("tap") } })
            mouseClick(f)
            mouseClick(f)
            compare(testCase.log, ["tap", "tap"])
            verify(!f.editing)
        }

        function test_dropDownPlaceholderThenValue() {
            const d = createTemporaryObject(dropDownComponent, testCase)
            verify(findChild(d, "placeholderRow").visible)
            mouseClick(findChild(d, "placeholderBox"))
            tryVerify(() => d.listOpen && laidOut(d.list.contentItem))
            mouseClick(findChild(d.list.contentItem, "choice_1"))
            compare(testCase.log, ["Dienstag"])
            tryVerify(() => !d.listOpen)
            verify(!findChild(d, "placeholderRow").visible)
            const line = findChild(d, "valueLine")
            compare(findChild(line, "lineText").text, "Dienstag")
            compare(line.editIcon, FormIcons.ArrowDown)
            mouseMove(line, 50, 10)
            tryCompare(findChild(line, "editHint"), "opacity", 1)
            mouseClick(line)
            verify(!line.editing)
            tryVerify(() => d.listOpen)
            mouseClick(testCase, 790, 590)  // outside: closes without a call
            tryVerify(() => !d.listOpen)
            compare(testCase.log, ["Dienstag"])
        }

        function test_multiSelectReportsEachTick() {
            const m = createTemporaryObject(multiComponent, testCase)
            compare(findChild(m, "lineText").text, "Di")
            mouseClick(findChild(m, "summaryLine"))
            tryVerify(() => m.listOpen && laidOut(m.content))
            mouseClick(findChild(m.content, "toggleRow_2"))
            compare(testCase.log, ["Mi=true"])
            mouseClick(findChild(m.content, "toggleRow_1"))
            compare(testCase.log, ["Mi=true", "Di=false"])
            verify(m.listOpen)  // stays open
            compare(findChild(m, "lineText").text, "Mi")
            mouseClick(testCase, 790, 590)
            tryVerify(() => !m.listOpen)
        }

        function test_imageWithoutPathAndItsEditIcon() {
            const img = createTemporaryObject(imageComponent, testCase)
            compare(img.height, 157)
            verify(findChild(img, "emptyPlaceholder").visible)
            verify(!img.editIcon.enabled)
            compare(img.editIcon.opacity, 0)
            mouseMove(img, 200, 80)
            tryCompare(img.editIcon, "opacity", 1)
            verify(img.editIcon.enabled)
            mouseClick(img.editIcon)
            compare(testCase.log, ["image"])
            mouseClick(img, 40, 120)
            compare(testCase.log, ["image", "image"])
        }
    }
}
