import QtQuick
import QtTest
import Halvex
import HalvexTest

// The accident insurers tab over sample insurers: the search with its empty text, the editor that
// closes only once stored and keeps the input when the write fails, the delete question and the
// read-only tab.
Item {
    id: root
    width: 1100
    height: 800

    TestOfficeCatalog { id: samples }
    Component { id: screenComponent; AccidentInsurersScreen { anchors.fill: parent; viewModel: null } }
    DialogLayer {}

    TestCase {
        name: "AccidentInsurersScreen"
        when: windowShown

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
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, root)
            screen.viewModel = samples.insurers(kind, screen)
            waitForRendering(screen)
            return screen
        }
        function names(screen) { return screen.rows.map(r => r.name) }
        function editor() { return all(root, "accidentInsurerDialog").pop() || null }
        function openRow(screen, name) {
            const row = findChild(screen, "insurerRow_" + name)
            verify(row, name)
            mouseClick(row, 40, row.height - 20)
            tryCompare(DialogHost, "openCount", 1)
            return editor()
        }

        function test_theSearchNarrowsAndAnEmptyResultShowsTheNoteWithoutHeader_data() {
            return [
                { tag: "all", query: "", count: 4 },
                { tag: "IK digits", query: "12029", count: 1 },
                { tag: "city in lower case", query: "  mainz ", count: 1 },
                { tag: "nothing", query: "Kiel", count: 0 },
            ]
        }
        function test_theSearchNarrowsAndAnEmptyResultShowsTheNoteWithoutHeader(data) {
            const screen = open("insurers")
            screen.viewModel.search.text = data.query
            tryCompare(screen.rows, "length", data.count)
            compare(all(screen, "insurersEmpty").length, data.count === 0 ? 1 : 0)
            compare(all(screen, "insurersHeader").length, data.count === 0 ? 0 : 1)
            if (data.count === 0) compare(findChild(screen, "insurersEmpty").message, "Keine Berufsgenossenschaften vorhanden.")
        }

        function test_theEditorStoresClearedFieldsAndClosesOnceStored() {
            const screen = open("insurers")
            compare(names(screen)[0], "Berufsgenossenschaft der Bauwirtschaft (BG BAU)")
            const d = openRow(screen, "Unfallkasse Baden-Württemberg")
            compare(d.title, "Berufsgenossenschaft bearbeiten")
            compare(d.ik.text, "120790017")
            compare(d.email.text, "")
            d.street.text = "  "
            d.city.text = " Stuttgart-Bad Cannstatt "
            mouseClick(d.confirmButton)
            tryCompare(DialogHost, "openCount", 0)
            const row = screen.rows.find(r => r.name === "Unfallkasse Baden-Württemberg")
            compare(row.city, "Stuttgart-Bad Cannstatt")
            compare(row.fields.street, "")
        }

        function test_aRefusedWriteKeepsTheEditorOpenWithTheInput() {
            const screen = open("failing")
            mouseClick(findChild(screen, "insurersCreate"))
            tryCompare(DialogHost, "openCount", 1)
            const d = editor()
            compare(d.title, "Berufsgenossenschaft erstellen")
            // Without a name "Speichern" explains itself and stores nothing.
            verify(d.confirmDisabledHint !== "")
            d.name.text = "BG Verkehr"
            d.zip.text = "20457"
            compare(d.confirmDisabledHint, "")
            mouseClick(d.confirmButton)
            wait(100)
            compare(DialogHost.openCount, 1)
            compare(editor().name.text, "BG Verkehr")
            compare(editor().zip.text, "20457")
            compare(screen.rows.length, 4)
        }

        function test_deleteAsksWithTheNameInQuotes() {
            const screen = open("insurers")
            const row = findChild(screen, "insurerRow_Verwaltungs-Berufsgenossenschaft (VBG)")
            mouseMove(row, row.width - 20, row.height / 2)
            mouseClick(row, row.width - 28, row.height / 2)
            tryCompare(DialogHost, "openCount", 1)
            const alert = all(root, "dialogAlert").pop()
            compare(alert.title, "Berufsgenossenschaft löschen")
            compare(alert.message, "Möchtest du \"Verwaltungs-Berufsgenossenschaft (VBG)\" wirklich aus der Liste entfernen? "
                    + "Rezepte behalten ihre Zuordnung nicht.")
            mouseClick(all(alert, "confirmButton").concat(all(alert, "confirmButtonInline")).pop())
            tryCompare(DialogHost, "openCount", 0)
            tryCompare(screen.rows, "length", 3)
        }

        function test_withoutTheRightTheTabOnlyLists() {
            const screen = open("readonly")
            compare(screen.rows.length, 4)
            compare(all(screen, "insurersCreate").length, 0)
            compare(all(screen, "insurerImport").length, 0)
            const row = findChild(screen, "insurerRow_Unfallkasse Baden-Württemberg")
            mouseClick(row, 40, row.height - 20)
            wait(50)
            compare(DialogHost.openCount, 0)
        }
    }
}
