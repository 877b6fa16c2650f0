import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: testCase
    width: 800
    height: 600

    property var log: []
    function record(what) { log = log.concat([what]) }

    readonly property var insurers: [
        { id: 1, name: "AOK Nordost", short: "AOK" },
        { id: 2, name: "Techniker Krankenkasse", short: "TK" },
        { id: 3, name: "BARMER", short: "Barmer" },
        { id: 4, name: "DAK-Gesundheit", short: "DAK" },
    ]

    DialogLayer {}
    TestClock { id: clock }

    Component {
        id: selectComponent
        Column {
            property alias before: before
            property alias field: field
            TextInput { id: before; width: 200; height: 30; activeFocusOnTab: true; text: "Name" }
            FieldSelectDropdown {
                id: field
                width: 300
                label: "Versicherungsart"
                options: ["GKV", "Privat", "BG"]
                changedAction: function(v) { testCase.record(v); field.value = v }
            }
        }
    }
    Component {
        id: dropDownComponent
        FieldDropDown {
            width: 300
            label: "Krankenkasse"
            items: testCase.insurers
            itemLabel: function(v) { return v.name }
            changedAction: function(v) { testCase.record(v) }
        }
    }
    Component {
        id: multiComponent
        FieldDropDownMultiSelect {
            id: multi
            width: 300
            label: "Kassen"
            items: testCase.insurers
            summaryLabel: function(v) { return v.short }
            itemLabel: function(v) { return v.name }
            searchTerms: function(v) { return [v.short] }
            changedAction: function(values) { testCase.record(values); multi.selectedValues = values }
        }
    }
    Component {
        id: therapistComponent
        FieldTherapist {
            id: tf
            width: 300
            therapists: [SelectionRules.therapist({ id: 3, firstName: "Anna", lastName: "Berg", color: 0 }),
                         SelectionRules.therapist({ id: 5, firstName: "Jonas", lastName: "Keller", color: 4 })]
            changedAction: function(t) { testCase.record("picked " + t.id) }
            autoOpenedAction: function() { testCase.record("opened=" + tf.pickerOpen); tf.autoOpen = false }
        }
    }

    TestCase {
        name: "SelectionFields"
        when: windowShown

        function init() {
            testCase.log = []
            clock.setNow(new Date(2026, 2, 13, 10, 0))
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            clock.reset()
        }
        // No layout in the subtree is pending (positioners, layouts and views arrange their items when
        // polished): a click before that lands where an item stood before.
        function laidOut(item) {
            if (!item || isPolishScheduled(item)) return false
            for (let i = 0; i < item.children.length; ++i) if (!laidOut(item.children[i])) return false
            return true
        }
        function topDialog() {
            tryCompare(DialogHost, "openCount", 1)
            const layer = findChild(testCase, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            tryVerify(() => laidOut(scrim.contentHolder), 5000, "the dialog is laid out")
            return scrim.contentHolder.children[0]
        }

        function test_selectDropdownReopenWindow() {
            const c = createTemporaryObject(selectComponent, testCase)
            const f = c.field
            compare(findChild(f, "valueText").text, "Bitte auswählen")
            c.before.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            tryVerify(() => f.menuOpen && laidOut(f.menu.list))
            mouseClick(findChild(f.menu.list, "menuEntry_1"))
            compare(testCase.log, ["Privat"])
            tryVerify(() => !f.menuOpen)
            wait(100)
            verify(!f.menuOpen)  // the focus that came back opens nothing
            compare(findChild(f, "valueText").text, "Privat")
            // A later Tab opens it again.
            c.before.forceActiveFocus()
            clock.advanceMs(500)
            keyClick(Qt.Key_Tab)
            tryVerify(() => f.menuOpen)
            // A tap on the open field closes it and it stays closed.
            mouseClick(findChild(f, "tapArea"))
            tryVerify(() => !f.menuOpen)
            wait(100)
            verify(!f.menuOpen)
            compare(testCase.log, ["Privat"])
        }

        function test_selectDropdownKeys() {
            const c = createTemporaryObject(selectComponent, testCase)
            c.before.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            tryVerify(() => c.field.menuOpen && laidOut(c.field.menu.list))
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(testCase.log, ["Privat"])
            tryVerify(() => !c.field.menuOpen)
        }

        function test_dropDownColours_data() {
            return [
                { tag: "empty highlighted", value: null, highlight: true, line: ThemeHelpers.error, height: 2 },
                { tag: "empty plain", value: null, highlight: false, line: ThemeHelpers.secondaryColor, height: 1 },
                { tag: "value", value: 1, highlight: true, line: ThemeHelpers.secondaryColor, height: 1 },
            ]
        }
        function test_dropDownColours(data) {
            const f = createTemporaryObject(dropDownComponent, testCase, {
                highlightWhenEmpty: data.highlight, value: data.value === null ? null : testCase.insurers[data.value] })
            compare(f.underline.color, data.line)
            compare(f.underline.height, data.height)
        }

        function test_dropDownPickAndRead() {
            const f = createTemporaryObject(dropDownComponent, testCase)
            mouseClick(findChild(f, "tapArea"))
            tryVerify(() => f.menuOpen && laidOut(f.menu.list))
            mouseClick(findChild(f.menu.list, "menuEntry_2"))
            compare(testCase.log.length, 1)
            verify(testCase.log[0] === testCase.insurers[2])
            tryVerify(() => !f.menuOpen)
            // The read presentation shows "-" for a value whose text is empty.
            f.readMode = true
            f.value = { id: 9, name: "" }
            compare(findChild(f, "readValue").text, "-")
            f.value = testCase.insurers[0]
            compare(findChild(f, "readValue").text, "AOK Nordost")
        }

        function test_multiSelectSummary() {
            const f = createTemporaryObject(multiComponent, testCase)
            compare(findChild(f, "valueText").text, "-")
            f.selectedValues = [testCase.insurers[3], testCase.insurers[0]]
            compare(findChild(f, "valueText").text, "DAK, AOK")
            f.readMode = true
            compare(findChild(f, "readValue").text, "DAK, AOK")
        }

        function test_multiSelectDialogSearchAndConfirm() {
            const f = createTemporaryObject(multiComponent, testCase, { selectedValues: [testCase.insurers[1]] })
            mouseClick(findChild(f, "tapArea"))
            const d = topDialog()
            compare(d.displayedTitle, "Kassen")
            const search = d.searchController
            search.text = "  barm  "  // trimmed
            compare(d.filtered.length, 1)
            compare(d.filtered[0].id, 3)
            mouseClick(findChild(d, "multiSelectRow_0"))
            search.text = "dak"  // only through its search term
            compare(d.filtered.length, 1)
            compare(d.filtered[0].id, 4)
            search.text = "xyz"
            verify(findChild(d, "noMatches").visible)
            compare(findChild(d, "noMatches").text, "Keine Treffer.")
            // BARMER stays ticked while the search hides it.
            mouseClick(d.confirmButton)
            tryCompare(DialogHost, "openCount", 0)
            compare(testCase.log.length, 1)
            compare(testCase.log[0].map(v => v.id), [2, 3])
            verify(testCase.log[0][1] === testCase.insurers[2])  // the caller's own objects
            compare(findChild(f, "valueText").text, "TK, Barmer")
        }

        function test_multiSelectDialogUnchangedAndCancel() {
            const f = createTemporaryObject(multiComponent, testCase, { selectedValues: [testCase.insurers[1], testCase.insurers[0]] })
            mouseClick(findChild(f, "tapArea"))
            let d = topDialog()
            mouseClick(d.confirmButton)
            tryCompare(DialogHost, "openCount", 0)
            compare(testCase.log[0].map(v => v.id), [2, 1])
            tryVerify(() => !f.dialogShowing)
            mouseClick(findChild(f, "tapArea"))
            d = topDialog()
            mouseClick(findChild(d, "multiSelectRow_2"))
            mouseClick(findChild(d, "multiSelectRow_0"))  // unticks AOK
            compare(d.selected.map(v => v.id), [2, 3])
            mouseClick(d.cancelButton)
            tryCompare(DialogHost, "openCount", 0)
            compare(testCase.log.length, 1)
        }

        function test_therapistAutoOpensOnce() {
            const f = createTemporaryObject(therapistComponent, testCase, { autoOpen: true })
            tryVerify(() => f.pickerOpen)
            compare(testCase.log, ["opened=false"])
            tryVerify(() => laidOut(f.picker.contentItem))
            mouseClick(findChild(f.picker.contentItem, "therapistRow_1"))
            tryVerify(() => !f.pickerOpen)
            compare(testCase.log, ["opened=false", "picked 5"])
            wait(50)
            verify(!f.pickerOpen)
            // A new request opens it again.
            f.autoOpen = true
            tryVerify(() => f.pickerOpen)
            compare(testCase.log.length, 3)
        }

        function test_therapistReadAndEmpty() {
            const f = createTemporaryObject(therapistComponent, testCase, { autoOpen: true, readMode: true })
            wait(50)
            verify(!f.pickerOpen)
            compare(testCase.log, [])
            compare(findChild(f, "readValue").text, "-")
            f.value = f.therapists[0]
            compare(findChild(f, "readValue").text, "Anna Berg")
            f.readMode = false
            compare(findChild(f, "valueText").text, "Anna Berg")
            f.value = null
            compare(findChild(f, "valueText").text, "")
            compare(findChild(f, "fieldLabel").pixelSize, 16)  // the label rests inside the field
            mouseClick(findChild(f, "tapArea"))
            tryVerify(() => f.pickerOpen)
            const pill = findChild(f.picker.contentItem, "therapistPill")
            compare(pill.label, "Anna Berg")
            verify(Qt.colorEqual(pill.color, "#4fa571"))
        }
    }
}
