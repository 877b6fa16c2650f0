import QtQuick
import QtTest
import Halvex
import HalvexTest

// The position dialog over the built-in fee catalogue and the block picker, opened as the callers open
// them: filtering, order, ticks that outlive a filter, and the results.
Item {
    id: root
    width: 1200
    height: 900
    property var result: null
    property bool answered: false

    TestLeistungen { id: samples }
    DialogLayer {}

    TestCase {
        name: "ServiceBlockDialogs"
        when: windowShown

        function init() {
            root.result = null
            root.answered = false
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function all(item, name) {
            const out = []
            const walk = it => {
                if (it.objectName === name && it.visible) out.push(it)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return out
        }
        function topDialog() {
            const layer = findChild(root, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            return scrim.contentHolder.children[0]
        }
        function open(file, props) {
            DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/leistungen/serviceblock/" + file, props)
                .then(r => { root.result = r; root.answered = true })
            tryCompare(DialogHost, "openCount", 1)
            const dialog = topDialog()
            waitForRendering(dialog)
            return dialog
        }
        function openCatalog() { return open("ServiceBlockCatalogDialog.qml", { catalog: samples.catalog(root) }) }

        function test_theCatalogueListsGebuehFirstLazilyAndMarksPresentPositions() {
            const dialog = openCatalog()
            compare(dialog.title, "Positionen hinzufügen")
            // The content area is 560 × 500 where the window allows it.
            compare(dialog.contentWidth, 560)
            compare(dialog.body.item.height, 500)
            const keys = dialog.positions.keys()
            verify(keys.length > 2400)
            compare(keys.slice(0, 4), ["GebüH|1", "GebüH|2", "GebüH|3", "GebüH|4"])
            verify(keys.indexOf("GebüH|10.1") > keys.indexOf("GebüH|9.3"))
            verify(keys.indexOf("GebüH|12.10") > keys.indexOf("GebüH|12.9"))
            const lastGebueh = keys.reduce((at, k, i) => k.startsWith("GebüH|") ? i : at, -1)
            verify(lastGebueh < keys.findIndex(k => k.startsWith("GOÄ|")))
            // Only the rows in view are made.
            const rows = all(dialog, "catalogEntry")
            verify(rows.length > 3 && rows.length < 60, "rows made: " + rows.length)
            const first = rows.find(r => r.key === "GebüH|1")
            compare(all(first, "catalogEntrySubtitle")[0].text, "Bereits im Block")
            verify(!all(first, "catalogEntryCheck")[0].interactive)
            compare(all(rows.find(r => r.key === "GebüH|2"), "catalogEntrySubtitle")[0].text.indexOf("Höchstsatz "), 0)
        }

        function test_theSearchAndTheTypeChipsNarrowTheList() {
            const dialog = openCatalog()
            dialog.search.text = "9.1"
            verify(dialog.positions.keys().indexOf("GebüH|9.1") >= 0)
            dialog.search.text = "xyzäöü"
            tryCompare(dialog.positions, "count", 0)
            compare(all(dialog, "emptyListMessage")[0].text, "Keine passenden Positionen")
            dialog.search.text = ""
            // The filter button opens the row; a chip keeps its type, hiding the row keeps the filter.
            compare(all(dialog, "catalogFilterRow")[0].open, false)
            all(dialog, "catalogSearch")[0].filterAction()
            tryCompare(all(dialog, "catalogFilterRow")[0], "height", all(dialog, "catalogFilterRow")[0].openHeight)
            mouseClick(all(dialog, "filterChip_1")[0])
            compare(dialog.typeFilters, ["GOÄ"])
            verify(dialog.positions.keys().every(k => k.startsWith("GOÄ|")))
            mouseClick(all(dialog, "filterChip_0")[0])
            compare(dialog.positions.count, samples.catalog(root).rowCount())
            mouseClick(all(dialog, "filterChip_0")[0])
            mouseClick(all(dialog, "filterClose")[0])
            compare(dialog.filterShown, false)
            verify(dialog.positions.keys().every(k => k.startsWith("GOÄ|")))
        }

        function test_ticksOutliveTheFilterAndComeBackInCatalogueOrder() {
            const dialog = openCatalog()
            dialog.search.text = "269"
            tryVerify(() => all(dialog, "catalogEntry").some(r => r.key === "GOÄ|269"))
            const row = all(dialog, "catalogEntry").find(r => r.key === "GOÄ|269")
            mouseClick(all(row, "catalogEntryCheck")[0])
            tryCompare(row, "checked", true)
            dialog.search.text = "9.1"
            tryVerify(() => all(dialog, "catalogEntry").some(r => r.key === "GebüH|9.1"))
            mouseClick(all(dialog, "catalogEntry").find(r => r.key === "GebüH|9.1"))
            // A present position cannot be ticked off or chosen.
            dialog.catalog.setChecked("GebüH|1", false)
            dialog.search.text = "akupunktur"
            dialog.confirmAction()
            tryCompare(root, "answered", true)
            compare(root.result, ["GebüH|9.1", "GOÄ|269"])
        }

        function test_cancelGivesNothingAndNothingTickedGivesAnEmptyList() {
            let dialog = openCatalog()
            dialog.cancelAction()
            tryCompare(root, "answered", true)
            compare(root.result, undefined)
            init()
            dialog = openCatalog()
            dialog.confirmAction()
            tryCompare(root, "answered", true)
            compare(root.result, [])
        }

        function test_thePickerListsBlocksByNameAndAnswersInTheGivenOrder() {
            const blocks = [{ id: 3, name: "Zirkeltraining" }, { id: null, name: "Ohne Nummer" },
                            { id: 1, name: "akupunktur-Sitzung" }, { id: 2, name: "Ausleitung" }]
            const dialog = open("ServiceBlockPickerDialog.qml", { blocks: blocks })
            compare(dialog.title, "Block übernehmen")
            tryVerify(() => all(dialog, "serviceBlockOption").length === 3)
            const options = all(dialog, "serviceBlockOption").sort((a, b) => a.y - b.y)
            compare(options.map(o => all(o, "serviceBlockOptionName")[0].text), ["akupunktur-Sitzung", "Ausleitung", "Zirkeltraining"])
            const cb = all(options[2], "serviceBlockOptionCheck")[0]
            mouseClick(cb)
            mouseClick(options[0])
            console.log("chosen after check", JSON.stringify(dialog.chosen))
            dialog.search.text = "  AUS "
            tryVerify(() => all(dialog, "serviceBlockOption").length === 1)
            dialog.search.text = "nichts"
            tryVerify(() => all(dialog, "serviceBlockOption").length === 0)
            compare(all(dialog, "emptyListMessage")[0].text, "Keine passenden Leistungsblöcke")
            dialog.confirmAction()
            tryCompare(root, "answered", true)
            compare(root.result, [3, 1])
        }
    }
}
