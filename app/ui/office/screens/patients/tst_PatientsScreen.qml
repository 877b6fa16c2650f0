import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 600
    height: 900

    TestPatients { id: samples }
    TestClock { id: clock }

    Component {
        id: screenComponent
        PatientsScreen { anchors.fill: parent }
    }

    TestCase {
        name: "PatientsScreen"
        when: windowShown

        function init() {
            clock.setNow(new Date(2026, 2, 13, 9, 0))
            root.width = 600
            root.height = 900
        }
        function cleanup() { clock.reset() }

        function texts(item, name) {
            const out = []
            const walk = it => {
                if (it.objectName === name && it.visible) out.push(it)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return out
        }
        function find(item, name) { return texts(item, name)[0] || null }
        function rowNames(screen) {
            const list = find(screen, "patientsList")
            const out = []
            for (let i = 0; i < list.count; ++i) out.push(screen.viewModel.rowAt(i).name)
            return out
        }

        function test_portrait_rows_search_and_empty_messages() {
            const screen = createTemporaryObject(screenComponent, root)
            samples.fill(screen.viewModel, "filled")
            tryVerify(() => find(screen, "patientsList") !== null)
            const list = find(screen, "patientsList")
            compare(list.count, 12)
            compare(find(screen, "patientsTableHeader").columns.length, 2)
            compare(list.topMargin, 66)
            // The list scrolls its last row above the measured toolbar.
            tryVerify(() => find(screen, "patientsBottomBlock").height > 0)
            const portrait = find(screen, "patientsPortraitList")
            tryCompare(portrait, "toolbarHeight", find(screen, "patientsBottomBlock").height)
            compare(list.bottomMargin, portrait.toolbarHeight + 16)
            compare(rowNames(screen)[0], "Lena Wagner")

            // The search controller filters; folded, in any order of the words.
            screen.searchController.text = "mueller jürgen"
            tryCompare(list, "count", 1)
            compare(rowNames(screen), ["Jürgen Müller"])
            screen.searchController.text = "Niemand"
            tryVerify(() => find(screen, "emptyListMessage") !== null)
            compare(find(screen, "emptyListMessage").text, "Keine passenden Patienten gefunden.")
            screen.searchController.text = ""
            tryCompare(list, "count", 12)

            samples.fill(screen.viewModel, "empty")
            tryVerify(() => find(screen, "emptyListMessage") !== null)
            compare(find(screen, "emptyListMessage").text, "Noch keine Patienten vorhanden.")
        }

        function test_filter_row_opens_and_single_therapist_drops_the_column() {
            const screen = createTemporaryObject(screenComponent, root)
            samples.fill(screen.viewModel, "single")
            tryVerify(() => find(screen, "patientsTableHeader") !== null)
            compare(find(screen, "patientsTableHeader").columns.length, 1)
            compare(find(screen, "patientsTableHeader").columns[0].title, "Name")
            verify(find(screen, "patientsFilterRow") === null)
            const before = find(screen, "patientsPortraitList").toolbarHeight
            screen.viewModel.toggleFilter()
            tryVerify(() => find(screen, "patientsFilterRow") !== null)
            // The measured toolbar block grows with the filter row.
            tryVerify(() => find(screen, "patientsPortraitList").toolbarHeight > before)
            screen.viewModel.birthdayFilterChange(true)
            tryCompare(find(screen, "patientsList"), "count", 1)  // Sophie Klein, born on 13 March
            compare(screen.viewModel.rowAt(0).name, "Sophie Klein")
            verify(screen.viewModel.rowAt(0).birthdayToday)
        }

        function test_turning_keeps_search_and_filters() {
            const screen = createTemporaryObject(screenComponent, root)
            samples.fill(screen.viewModel, "pending")
            screen.searchController.text = "münchen"
            tryVerify(() => find(screen, "patientsList") !== null)
            const portraitCount = find(screen, "patientsList").count
            verify(portraitCount > 0 && portraitCount < 12)
            // Pending proposals first while no column is sorted.
            verify(screen.viewModel.rowAt(0).pending)
            root.width = 1200
            root.height = 800
            tryVerify(() => !screen.portrait)
            tryVerify(() => find(screen, "patientsLandscape") !== null)
            tryVerify(() => find(screen, "patientsList") !== null)
            compare(find(screen, "patientsList").count, portraitCount)
            compare(screen.viewModel.state.filterText, "münchen")
        }
    }
}
