import QtQuick
import QtTest
import Halvex
import HalvexTest

// The services catalogue over the sample practice: tabs by the therapists' roles, the search and the
// initial-consultation filter, the portrait list.
Item {
    id: root
    width: 1200
    height: 800
    property string openedTag: ""
    property int importCalls: 0
    property string deletedTag: ""

    TestLeistungen { id: samples }
    Component { id: screenComponent; LeistungenScreen { anchors.fill: parent } }
    Component { id: tableComponent; TreatmentsSection { width: 900 } }
    DialogLayer {}

    TestCase {
        name: "LeistungenScreen"
        when: windowShown

        function init() {
            root.openedTag = ""
            root.importCalls = 0
            root.deletedTag = ""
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
        function open(kind, portrait) {
            const screen = createTemporaryObject(screenComponent, root, portrait ? { portrait: true } : {})
            screen.model = samples.create(kind, root)
            return screen
        }
        // Until the tab pages are laid out side by side they overlap, and a press reaches every tab's rows.
        function laidOut(screen) {
            waitForRendering(screen)
            const pages = ["behandlungen", "sporttherapie", "heilpraktiker"].map(t => findChild(screen, "leistungenTab_" + t))
            tryVerify(() => pages.every((p, i) => !p || p.mapToItem(screen, 0, 0).x === i * screen.width))
        }
        function tags(screen, prefix) {
            const out = []
            const walk = it => {
                if (it.objectName.startsWith(prefix) && it.visible && it.objectName !== prefix + "null") out.push(it.objectName)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(screen)
            return out
        }

        function test_tabsFollowTheRoles_data() {
            return [
                { tag: "all roles", kind: "all", labels: ["Behandlungen", "Sporttherapie", "Heilpraktiker"], badges: [false, false, false] },
                { tag: "sport therapists only", kind: "sport", labels: ["Sporttherapie"], badges: [false] },
                { tag: "no roles, nothing yet", kind: "empty", labels: ["Behandlungen", "Sporttherapie", "Heilpraktiker"], badges: [true, true, true] },
            ]
        }
        function test_tabsFollowTheRoles(data) {
            const screen = open(data.kind, false)
            tryVerify(() => screen.tabList.length === data.labels.length && screen.model.state.showFilter === false)
            tryVerify(() => screen.tabList.map(t => t.label).join() === data.labels.join())
            compare(screen.tabList.map(t => t.label), data.labels)
            compare(screen.tabList.map(t => t.badge !== null && t.badge !== undefined && t.badge.count === 1), data.badges)
            // One tab shows no tab bar; the selection is keyed by the number of tabs.
            compare(all(screen, "tabLayoutTabBar").length, data.labels.length >= 2 ? 1 : 0)
        }

        function test_landscapeTableSearchAndFilter() {
            const screen = open("all", false)
            tryVerify(() => tags(screen, "treatment_").length === 7)
            // Search trimmed and case-free, over names and short names; blocks by their items' names.
            screen.model.search.text = "  mt "
            tryVerify(() => tags(screen, "treatment_").length === 1)
            compare(tags(screen, "treatment_"), ["treatment_2"])
            screen.model.search.text = "GANZKÖRPER"
            tryVerify(() => tags(screen, "service_block_").length === 1)
            compare(tags(screen, "service_block_"), ["service_block_11"])
            const empties = all(screen, "emptyListMessage").map(t => t.text)
            verify(empties.indexOf("Keine passenden Behandlungen") >= 0)
            verify(empties.indexOf("Keine passenden Sporttherapie-Behandlungen") >= 0)
            screen.model.search.text = ""
            // The "Erstgespräch" chip keeps the initial consultations of the first tab only.
            screen.model.toggleFilter()
            tryVerify(() => all(screen, "leistungenFilterBar").length === 1)
            screen.model.setInitialConsultationFilter(true)
            tryVerify(() => tags(screen, "treatment_").length === 3)
            compare(tags(screen, "treatment_").sort(), ["treatment_4", "treatment_6", "treatment_7"])
            // No toolbar import while the catalogue has entries; rows open their editor.
            compare(all(screen, "leistungenToolbarImport").length, 0)
            screen.model.openEntry("behandlungen", 4)
            compare(root.openedTag, "treatment_4")
            screen.model.create("sporttherapie")
            compare(root.openedTag, "new_sporttherapie")
        }

        function test_emptyCatalogueOffersTheImports() {
            const screen = open("empty", false)
            tryVerify(() => all(screen, "leistungenToolbarImport").length === 2)
            const empties = all(screen, "emptyListMessage").map(t => t.text).sort()
            compare(empties, ["Noch keine Behandlungen", "Noch keine Leistungsblöcke", "Noch keine Sporttherapie-Behandlungen"])
            compare(all(screen, "treatmentsEmptyImport").length, 2)
            all(screen, "treatmentsEmptyImport")[0].pressAction()
            tryCompare(root, "importCalls", 1)
        }

        function test_portraitListWithoutFilterAndImportInToolbar() {
            const screen = open("all", true)
            tryVerify(() => all(screen, "leistungenPortraitList").length === 3)
            compare(all(screen, "leistungenFilterBar").length, 0)
            compare(all(screen, "leistungenToolbarImport").length, 0)
            const titles = all(screen, "leistungenRowTitle").map(t => t.text)
            verify(titles.indexOf("Befunderhebung und Erstgespräch") >= 0)
            const subtitles = all(screen, "leistungenRowSubtitle").map(t => t.text)
            verify(subtitles.indexOf("EB · Erstgespräch") >= 0)
            verify(subtitles.indexOf("Fango · Nur Raum") >= 0)
            // The block's line: its items' names and the sum of their prices.
            verify(subtitles.indexOf("Eingehende Beratung, auch telefonisch, Ganzkörperstatus") >= 0)
            verify(all(screen, "leistungenRowPrice").map(t => t.text).indexOf("54,96 €") >= 0)
            // A tap opens the entry; the delete button asks first.
            laidOut(screen)
            const row = all(screen, "treatment_1")[0]
            mouseClick(row, 40, row.height / 2)
            compare(root.openedTag, "treatment_1")
            row.askDelete()
            tryCompare(DialogHost, "openCount", 1)
        }

        // Sorting compares the texts code unit by code unit (capitals before small letters, umlauts last),
        // a missing short name as an empty text; "Benötigt" does not sort.
        function test_tableSortsByCodeUnits() {
            const table = createTemporaryObject(tableComponent, root, {
                showRoomColumn: true,
                rows: [{ id: 1, tag: "treatment_1", title: "apfel", shortName: "b", sortShortName: "b", priceCents: 900 },
                       { id: 2, tag: "treatment_2", title: "Zebra", shortName: "-", sortShortName: "", priceCents: 1200 },
                       { id: 3, tag: "treatment_3", title: "Übung", shortName: "A", sortShortName: "A", priceCents: 300 },
                       { id: 4, tag: "treatment_4", title: "Birne", shortName: "a", sortShortName: "a", priceCents: 450 }]
            })
            compare(table.sortedRows.map(r => r.id), [1, 2, 3, 4])
            const cases = [
                { key: "title", up: true, ids: [4, 2, 1, 3] },
                { key: "title", up: false, ids: [3, 1, 2, 4] },
                { key: "sortShortName", up: true, ids: [2, 3, 4, 1] },
                { key: "sortShortName", up: false, ids: [1, 4, 3, 2] },
                { key: "priceCents", up: true, ids: [3, 4, 1, 2] },
            ]
            for (const c of cases) {
                table.sortBy(c.key, c.up)
                compare(table.sortedRows.map(r => r.id), c.ids, c.key + (c.up ? " up" : " down"))
            }
            const columns = findChild(table, "treatmentsHeader").columns
            compare(columns.map(c => c.title), ["Behandlung", "Kürzel", "Preis", "Benötigt", ""])
            compare(columns.map(c => c.sortable === true), [true, true, true, false, false])
            compare(columns.map(c => c.weight || 0), [2, 1, 1, 1, 0])
        }

        // A receptionist sees the catalogue without its actions.
        function test_withoutTheRightTheCatalogueIsReadOnly() {
            const screen = open("readonly", false)
            tryVerify(() => tags(screen, "treatment_").length === 7)
            laidOut(screen)
            compare(all(screen, "treatment_null").length, 0)
            compare(all(screen, "service_block_null").length, 0)
            const row = all(screen, "treatment_2")[0]
            mouseMove(row, row.width / 2, row.height / 2)
            wait(100)
            compare(all(row, "cellIconButton").length, 0)
            mouseClick(row, 40, row.height / 2)
            compare(root.openedTag, "")
            screen.model.openEntry("behandlungen", 2)
            screen.model.remove("behandlungen", 2)
            compare(root.openedTag, "")
            compare(root.deletedTag, "")
            const portrait = open("readonly", true)
            tryVerify(() => all(portrait, "leistungenPortraitList").length === 3)
            compare(all(portrait, "treatment_null").length, 0)
            compare(all(portrait, "leistungenRowDelete").length, 0)
        }

        function alert() {
            const alerts = all(root, "dialogAlert")
            return alerts.length > 0 ? alerts[alerts.length - 1] : null
        }
        function answer(name) {
            const buttons = name === "confirm" ? all(root, "confirmButton").concat(all(root, "confirmButtonInline"))
                                               : all(root, name)
            verify(buttons.length > 0, name)
            mouseClick(buttons[buttons.length - 1])
            tryCompare(DialogHost, "openCount", 0)
        }

        // The portrait row's delete button shows on hover or, on touch, after a long press; the landscape
        // table's delete icon takes taps. Both ask first and delete only on "Löschen".
        function test_deleteAsksFirst_data() {
            return [
                { tag: "portrait row, long press", portrait: true },
                { tag: "landscape table", portrait: false },
            ]
        }
        function test_deleteAsksFirst(data) {
            const screen = open("all", data.portrait)
            tryVerify(() => all(screen, "treatment_2").length === 1)
            laidOut(screen)
            const row = all(screen, "treatment_2")[0]
            let button = null
            if (data.portrait) {
                button = findChild(row, "leistungenRowDelete")
                verify(!button.enabled)
                const touch = touchEvent(row)
                touch.press(0, row, 40, row.height / 2).commit()
                tryCompare(row, "touchShown", true)
                touch.release(0, row, 40, row.height / 2).commit()
                tryCompare(button, "opacity", 1)
                compare(root.openedTag, "")
            } else {
                // The row's buttons are made while it is hovered.
                mouseMove(row, row.width / 2, row.height / 2)
                tryVerify(() => all(row, "cellIconButton").length > 0)
                const cells = all(row, "cellIconButton")
                compare(cells.length, 1)
                button = cells[0]
            }
            mouseClick(button)
            tryCompare(DialogHost, "openCount", 1)
            compare(alert().title, "Behandlung löschen")
            compare(alert().message, "Möchtest du die Behandlung Manuelle Therapie wirklich löschen?\nEin Verweis auf diese Behandlung bleibt in bestehenden Terminen erhalten.")
            answer("cancelButton")
            compare(root.deletedTag, "")

            mouseClick(button)
            tryCompare(DialogHost, "openCount", 1)
            answer("confirm")
            tryCompare(root, "deletedTag", "treatment_2")
            // The button's taps do not reach the row's own tap, which opens the entry.
            compare(root.openedTag, "")
        }
    }
}
