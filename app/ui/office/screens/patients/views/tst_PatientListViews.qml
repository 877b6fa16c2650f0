import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1600
    height: 900

    TestPatients { id: samples }
    TestClock { id: clock }

    Component {
        id: landscapeComponent
        LandscapeList {
            id: list
            anchors.fill: parent
            property real testWidth: 1600
            screenWidth: testWidth
            viewModel: PatientsViewModel {}
            searchController: viewModel.searchController
        }
    }
    Component {
        id: pickerComponent
        PatientSelectionScreen { anchors.fill: parent }
    }

    TestCase {
        name: "PatientListViews"
        when: windowShown

        function init() { clock.setNow(new Date(2026, 2, 13, 9, 0)) }
        function cleanup() { clock.reset() }

        function all(item, name) {
            const out = []
            const walk = it => {
                if (it.objectName === name && it.visible) out.push(it)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return out
        }
        function find(item, name) { return all(item, name)[0] || null }
        // The row has opened to its full height and its chips lie side by side at their widths (a check
        // mark widens a chosen one): a click before that lands on another chip.
        function chipsSettled(list, row) {
            const bar = row.children[0]
            if (row.height !== bar.implicitHeight + 16) return false
            const chips = row.chips.map((c, i) => find(list, "patientsFilterChip_" + i))
            return chips.every((c, i) => c && c.width === c.implicitWidth
                               && (i === 0 || c.x >= chips[i - 1].x + chips[i - 1].width || c.y > chips[i - 1].y))
        }
        function headerTitles(item) { return find(item, "patientsTableHeader").shownColumns.map(c => c.title) }
        function firstRowCells(item) {
            const row = find(item, "patient_" + item.viewModel.rowAt(0).id)
            return row ? row.shownCells.length : -1
        }

        function test_columns_by_width_and_the_therapist_rule_data() {
            return [
                { tag: "600", width: 600, titles: ["Name", "Geburtsdatum", "Therapeut"] },
                { tag: "700", width: 700, titles: ["Name", "Geburtsdatum", "Therapeut"] },
                { tag: "800", width: 800, titles: ["Name", "Geburtsdatum", "Nächster Termin", "Therapeut"] },
                { tag: "950", width: 950, titles: ["Name", "Geburtsdatum", "Telefon", "Nächster Termin", "Therapeut"] },
                { tag: "1500", width: 1500, titles: ["Name", "Geburtsdatum", "Telefon", "Nächster Termin", "Adresse", "Therapeut"] },
                { tag: "599 single", width: 599, single: true, titles: ["Name"] },
                { tag: "1500 single", width: 1500, single: true, titles: ["Name", "Geburtsdatum", "Telefon", "Nächster Termin", "Adresse"] },
            ]
        }
        function test_columns_by_width_and_the_therapist_rule(data) {
            const list = createTemporaryObject(landscapeComponent, root, { testWidth: data.width })
            samples.fill(list.viewModel, data.single ? "single" : "filled")
            tryVerify(() => find(list, "patientsTableHeader") !== null)
            compare(headerTitles(list), data.titles)
            // Every row hides the same columns as the header.
            tryVerify(() => firstRowCells(list) === data.titles.length)
            const pills = all(list, "patientsList")[0]
            verify(pills.count > 0)
        }

        function test_filter_row_chips_and_its_close_button() {
            const list = createTemporaryObject(landscapeComponent, root)
            samples.fill(list.viewModel, "filled")
            const row = find(list, "patientsFilterRow")
            compare(row.height, 0)
            list.viewModel.toggleFilter()
            tryVerify(() => row.height > 0)
            // Two chips and one per therapist, in list order.
            tryVerify(() => row.chips.length === 5)
            compare(row.chips.map(c => c.label), ["Heute Geburtstag", "Nächster Termin", "Eva Schäfer", "Jonas Becker", "Miriam Öztürk"])
            tryVerify(() => chipsSettled(list, row), 5000, "the opened row is laid out")
            mouseClick(find(list, "patientsFilterChip_3"))
            compare(list.viewModel.state.selectedTherapistIds.map(Number), [2])
            tryCompare(find(list, "patientsList"), "count", 4)
            tryVerify(() => chipsSettled(list, row), 5000, "the chips are laid out again for the new selection")
            mouseClick(find(list, "patientsFilterChip_1"))
            verify(list.viewModel.state.filteredHasNextAppointment)
            tryCompare(find(list, "patientsList"), "count", 1)  // Jürgen Müller
            tryVerify(() => chipsSettled(list, row), 5000, "the chips are laid out again")
            mouseClick(find(list, "patientsFilterClose"))
            verify(!list.viewModel.state.showFilter)
            tryCompare(row, "height", 0)
            // The filters stay in force after closing.
            compare(find(list, "patientsList").count, 1)
        }

        function test_single_therapist_offers_no_therapist_chips() {
            const list = createTemporaryObject(landscapeComponent, root)
            samples.fill(list.viewModel, "single")
            list.viewModel.toggleFilter()
            const row = find(list, "patientsFilterRow")
            tryVerify(() => row.height > 0)
            compare(row.chips.map(c => c.label), ["Heute Geburtstag", "Nächster Termin"])
        }

        function test_enter_creates_only_for_an_unmatched_name() {
            const list = createTemporaryObject(landscapeComponent, root)
            const field = find(list, "patientsSearchField")
            field.input.forceActiveFocus()
            // Not loaded yet: nothing.
            keyClick("X")
            keyClick(Qt.Key_Return)
            compare(list.searchController.text, "X")
            samples.fill(list.viewModel, "filled")
            list.searchController.text = "Lena"
            keyClick(Qt.Key_Return)
            compare(list.searchController.text, "Lena")  // Lena Wagner matches
            list.searchController.text = "   "
            keyClick(Qt.Key_Return)
            compare(list.searchController.text, "   ")
            list.searchController.text = "Neue Patientin"
            tryVerify(() => find(list, "patientsEmptyMessage") !== null)
            compare(find(list, "emptyListMessage").text, "Keine passenden Patienten gefunden.")
            keyClick(Qt.Key_Return)
            // The wizard is asked for and the search emptied, which shows every patient again.
            compare(list.searchController.text, "")
            tryCompare(find(list, "patientsList"), "count", 12)
        }

        function test_badged_patient_and_sorting_through_the_header() {
            const list = createTemporaryObject(landscapeComponent, root)
            samples.fill(list.viewModel, "pending")
            tryVerify(() => find(list, "patient_104") !== null)
            compare(list.viewModel.rowAt(0).id, 104)
            verify(find(find(list, "patient_104"), "badgeDot") !== null)
            // "Name" sorts descending (lower-cased, code unit by code unit: "ü" after "z"), the
            // next ascending; the badged patient is no longer moved up.
            const header = find(list, "patientsTableHeader")
            header.tap(0)
            compare(list.viewModel.rowAt(0).name, "Ülker Demir")
            header.tap(0)
            compare(list.viewModel.rowAt(0).name, "Ayşe Yılmaz")
            compare(list.viewModel.rowAt(1).name, "Elisabeth Zimmermann")
        }

        function inside(item, outer) {
            for (let p = item; p; p = p.parent) if (p === outer) return true
            return false
        }

        function test_tab_leaves_the_search_field_and_marks_where_it_is() {
            const list = createTemporaryObject(landscapeComponent, root)
            samples.fill(list.viewModel, "filled")
            const search = find(list, "patientsSearchField")
            search.focusInput()
            tryVerify(() => search.input.activeFocus)
            keyClick(Qt.Key_Tab)
            const first = root.Window.activeFocusItem
            verify(first !== search.input, "Tab stayed in the search field")
            verify(findChild(first, "focusMark").visible)
            // "Patient erstellen" is the next stop, and round to the search again.
            keyClick(Qt.Key_Tab)
            verify(inside(root.Window.activeFocusItem, find(list, "patient_null")))
            verify(!findChild(first, "focusMark").visible)
            keyClick(Qt.Key_Tab)
            verify(search.input.activeFocus)
            keyClick(Qt.Key_Backtab)
            verify(inside(root.Window.activeFocusItem, find(list, "patient_null")))
        }

        function test_picker_opens_with_the_focus_in_its_search() {
            const picker = createTemporaryObject(pickerComponent, root, { screenWidth: 1600 })
            samples.fill(picker.vm, "filled")
            const search = find(picker, "patientSelectionSearch")
            tryVerify(() => search.input !== null && search.input.activeFocus)
            keyClick("L")
            compare(picker.vm.searchController.text, "L")
        }

        function test_picker_button_below_the_table_when_narrow_data() {
            return [ { tag: "narrow", width: 560, below: true }, { tag: "wide", width: 900, below: false } ]
        }
        function test_picker_button_below_the_table_when_narrow(data) {
            root.width = data.width
            const picker = createTemporaryObject(pickerComponent, root, { screenWidth: data.width })
            samples.fill(picker.vm, "filled")
            tryVerify(() => find(picker, "patientsList") !== null)
            compare(find(picker, "patientButtonsBelow") !== null, data.below)
            compare(all(picker, "patientButtons").length, data.below ? 0 : 1)
            const table = find(picker, "patientTable")
            if (data.below) verify(find(picker, "patientButtonsBelow").y >= table.y + table.height + 16)
            compare(headerTitles(picker), data.below ? ["Name", "Therapeut"]
                                                     : ["Name", "Geburtsdatum", "Nächster Termin", "Therapeut"])
            picker.vm.searchController.text = "Niemand"
            tryVerify(() => find(picker, "emptyListMessage") !== null)
            compare(find(picker, "emptyListMessage").text, "Keine Patienten gefunden.")
            root.width = 1600
        }
    }
}
