import QtQuick
import QtTest
import Halvex
import HalvexTest

// The invoice screen over the sample practice: the tabs by orientation, permission and GKV setting,
// the selection as a position, the columns by width, the shrink rule, the empty texts, the chip rows
// and the portrait layout.
Item {
    id: root
    width: 1400
    height: 900

    TestInvoices { id: samples }
    Component { id: screenComponent; InvoiceScreen {} }
    DialogLayer {}

    TestCase {
        name: "InvoiceScreen"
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
        function find(item, name) { return all(item, name)[0] || null }
        // The screen at the given size (the screen width follows it) over a sample view model.
        function open(kind, w, h) {
            const vm = samples.createScreen(kind, root)
            const screen = createTemporaryObject(screenComponent, root, { width: w, height: h, screenWidth: w, viewModel: vm })
            waitForRendering(screen)
            return screen
        }
        function labels(screen) { return screen.tabs.map(t => t.label) }
        function select(screen, kind) {
            screen.viewModel.setSelectedTabIndex(screen.kinds.indexOf(kind))
            const layout = find(screen, "invoiceTabs")
            layout.tabSelection.select(screen.kinds.indexOf(kind))
            const page = find(screen, "invoiceTab_" + kind)
            tryVerify(() => page && Math.abs(page.mapToItem(screen, 0, 0).x) < 1)
            return page
        }
        function search(screen, text) { screen.viewModel.searchController.text = text }

        function test_tabsByOrientationPermissionAndGkv_data() {
            return [
                { tag: "landscape", kind: "filled", w: 1400, h: 900,
                  labels: ["Abrechenbar", "GKV-Abrechnung", "Warten auf Geldeingang", "Abgeschlossen", "Kontoeingänge", "Einstellungen"] },
                { tag: "portrait", kind: "filled", w: 800, h: 1200,
                  labels: ["Abrechenbar", "Warten auf Geldeingang", "Abgeschlossen", "Kontoeingänge"] },
                { tag: "portrait narrow", kind: "filled", w: 420, h: 900,
                  labels: ["Abrechenbar", "Ausstehend", "Fertig", "Eingänge"] },
                { tag: "without GKV", kind: "noGkv", w: 1400, h: 900,
                  labels: ["Abrechenbar", "Warten auf Geldeingang", "Abgeschlossen", "Kontoeingänge", "Einstellungen"] },
                { tag: "without settings permission", kind: "noSettings", w: 1400, h: 900,
                  labels: ["Abrechenbar", "GKV-Abrechnung", "Warten auf Geldeingang", "Abgeschlossen", "Kontoeingänge"] },
                { tag: "without settings permission, portrait", kind: "noSettings", w: 800, h: 1200,
                  labels: ["Abrechenbar", "Warten auf Geldeingang", "Abgeschlossen", "Kontoeingänge"] },
            ]
        }
        function test_tabsByOrientationPermissionAndGkv(data) {
            const screen = open(data.kind, data.w, data.h)
            tryCompare(screen, "tabs", screen.tabs)
            compare(labels(screen), data.labels)
            // The view model maps positions with the visible kinds the screen handed it.
            compare(screen.viewModel.tabKindNames, screen.kinds)
            compare(screen.viewModel.context, screen)
        }

        function test_selectionIsAClampedPosition() {
            const screen = open("filled", 1400, 900)
            screen.viewModel.setSelectedTabIndex(2)
            compare(screen.kinds[screen.selectedIndex], "warten")
            // Turned to portrait the GKV tab is gone: the same position names the closed tab.
            screen.width = 800
            screen.height = 1200
            screen.screenWidth = 800
            tryCompare(screen, "shownKind", "abgeschlossen")
            // A position beyond the four tabs selects the last one.
            screen.viewModel.setSelectedTabIndex(5)
            compare(screen.selectedIndex, 3)
            compare(screen.kinds[screen.selectedIndex], "kontoeingaenge")
            tryCompare(screen, "shownKind", "kontoeingaenge")
        }

        function test_eachTabShowsItsPicture() {
            const screen = open("filled", 1400, 900)
            const pictures = { abrechenbar: "invoice", gkv: "invoice", warten: "waiting_for_money",
                               abgeschlossen: "invoice_paid", kontoeingaenge: "money_incoming",
                               einstellungen: "invoice_settings" }
            compare(screen.kinds.length, 6)
            const image = find(screen, "tabLayoutBackgroundImage")
            for (const kind of screen.kinds) {
                screen.viewModel.setSelectedTabIndex(screen.kinds.indexOf(kind))
                const expected = "assets/images/background/" + pictures[kind] + ".webp"
                tryCompare(image, "source", expected, 10000, kind)
                // The picture is among the program's assets.
                tryCompare(image, "loaded", true, 10000, kind)
            }
        }

        function test_billableColumnsByWidth_data() {
            return [
                { tag: "1200", w: 1200, cells: 6 },
                { tag: "1000: no appointments", w: 1000, cells: 5 },
                { tag: "850: no dates", w: 850, cells: 4 },
                { tag: "450: no action", w: 450, cells: 3 },
            ]
        }
        function test_billableColumnsByWidth(data) {
            const screen = open("filled", data.w, 900)
            const page = select(screen, "abrechenbar")
            const header = find(page, "invoicePrescriptionHeader")
            tryVerify(() => find(page, "invoice_editor_1") !== null)
            const row = find(page, "invoice_editor_1")
            compare(header.shownIndexes.length, data.cells)
            compare(row.shownCells.length, data.cells)
            compare(all(page, "closeWithoutInvoice").length > 0, data.w >= 500)
        }

        function test_billableRowTexts() {
            const screen = open("filled", 1400, 900)
            const page = select(screen, "abrechenbar")
            tryVerify(() => find(page, "invoice_editor_4") !== null)
            const texts = id => {
                const row = find(page, "invoice_editor_" + id)
                return row.shownCells.map(c => c.text || "")
            }
            // Three of ten planned; the orphan prescription reads "Ohne Rezept" and has no count.
            compare(texts(3)[2], "3 von 10")
            compare(texts(4)[0], "Ohne Rezept")
            compare(texts(4)[2], "-")
            compare(texts(1)[1], "Anna Schäfer")
        }

        function test_invoiceNumbersShortenedBelow600_data() {
            return [ { tag: "599", w: 599, number: "…001", title: "R.-Nr." }, { tag: "600", w: 600, number: "R261001", title: "Rechnung" } ]
        }
        function test_invoiceNumbersShortenedBelow600(data) {
            const screen = open("filled", data.w, 1000)
            const page = select(screen, "warten")
            tryVerify(() => find(page, "invoice_1") !== null)
            compare(find(page, "invoice_1").shownCells[0].text, data.number)
            compare(find(page, "invoiceTableHeader").shownColumns[0].title, data.title)
        }

        function test_closedListStatusRule() {
            const screen = open("filled", 1400, 900)
            const page = select(screen, "abgeschlossen")
            screen.viewModel.toggleShowExportedInvoices(true)
            tryVerify(() => find(page, "invoice_11") !== null)
            const pill = id => find(find(page, "invoice_" + id), "statusPill").label
            compare(pill(6), "Abgeschlossen")
            compare(pill(11), "Exportiert")
            compare(pill(8), "Storniert")
            compare(pill(9), "Stornorechnung")
            // Moved here by its age and still unpaid: an open claim.
            compare(pill(10), "Überfällig")
        }

        function test_shrinksToContentUpTo50Entries_data() {
            return [ { tag: "50", kind: "open50", shrink: true }, { tag: "51", kind: "open51", shrink: false } ]
        }
        function test_shrinksToContentUpTo50Entries(data) {
            const screen = open(data.kind, 1400, 900)
            const page = select(screen, "warten")
            const table = find(page, "invoiceTable")
            tryVerify(() => table.count > 0)
            compare(table.shrinkWrap, data.shrink)
            const list = find(table, "invoiceList")
            if (!data.shrink) verify(list.count > 0 && list.contentItem.children.length < 51)
        }

        // Tab pages made over a view model that holds its rows already (as when the visible tabs change
        // after the lists arrived): the shown table builds, while it is made, only rows for its card. Left
        // at its natural height until its card had sized it, it built one for every entry (20,000
        // invoices: millions of objects).
        function test_aTableMadeOverItsRowsBuildsOnlyTheRowsInView_data() {
            return [
                { tag: "billable", kind: "abrechenbar", list: "billableList" },
                { tag: "waiting", kind: "warten", list: "invoiceList" },
                { tag: "closed", kind: "abgeschlossen", list: "invoiceList" },
                { tag: "receipts", kind: "kontoeingaenge", list: "bankTransactionList" },
            ]
        }
        function test_aTableMadeOverItsRowsBuildsOnlyTheRowsInView(data) {
            const vm = samples.createScreen("many", root)
            const kinds = ["abrechenbar", "gkv", "warten", "abgeschlossen", "kontoeingaenge", "einstellungen"]
            tryVerify(() => vm.shownBankTransactionCount === 60 && vm.badgeForTabName("warten") !== null)
            vm.setSelectedTabIndex(kinds.indexOf(data.kind))
            const screen = createTemporaryObject(screenComponent, root, { width: 1400, height: 900, screenWidth: 1400, viewModel: vm })
            compare(screen.kinds, kinds)
            // As soon as it is made, before any layout pass could take surplus rows back.
            const page = find(screen, "invoiceTab_" + data.kind)
            verify(page !== null)
            const list = find(page, data.list)
            verify(list !== null)
            compare(list.count, 60)
            const rows = () => {
                let n = 0
                for (let i = 0; i < list.contentItem.children.length; ++i)
                    if (typeof list.contentItem.children[i].index === "number") ++n
                return n
            }
            verify(rows() < 30, "rows made: " + rows())
            waitForRendering(screen)
            tryVerify(() => rows() > 0 && rows() < 30, 10000, "rows shown: " + rows())
        }

        function test_closedEmptyTextByHiddenExportedCount_data() {
            return [
                { tag: "not searching", query: "", text: "Keine abgeschlossenen Rechnungen gefunden." },
                { tag: "none hidden", query: "zzz", text: "Keine passenden Einträge gefunden." },
                { tag: "one hidden", query: "R261001",
                  text: "Keine passenden Einträge gefunden. Eine bereits exportierte Rechnung passt zur Suche — über den Filter einblenden." },
                { tag: "three hidden", query: "R26",
                  text: "Keine passenden Einträge gefunden. 3 bereits exportierte Rechnungen passen zur Suche — über den Filter einblenden." },
            ]
        }
        function test_closedEmptyTextByHiddenExportedCount(data) {
            const screen = open("exported", 1400, 900)
            const page = select(screen, "abgeschlossen")
            search(screen, data.query)
            tryCompare(find(page, "invoiceTable"), "emptyText", data.text)
            verify(find(page, "invoiceEmpty") !== null)
            // Shown, the exported invoices match and the plain text stays for a search without hits.
            screen.viewModel.toggleShowExportedInvoices(true)
            if (data.query === "zzz") tryCompare(find(page, "invoiceTable"), "emptyText", "Keine passenden Einträge gefunden.")
            else tryVerify(() => find(page, "invoiceTable").count > 0)
        }

        function test_emptyTextsWhileSearching() {
            const screen = open("empty", 1400, 900)
            const page = select(screen, "abrechenbar")
            compare(find(page, "invoicePrescriptionTable").emptyText, "Keine abrechenbaren Rezepte gefunden.")
            verify(find(page, "invoicePrescriptionHeader") !== null)
            search(screen, "x")
            tryCompare(find(page, "invoicePrescriptionTable"), "emptyText", "Keine passenden Einträge gefunden.")
            const waiting = select(screen, "warten")
            compare(find(waiting, "invoiceTable").emptyText, "Keine passenden Einträge gefunden.")
            search(screen, "")
            tryCompare(find(waiting, "invoiceTable"), "emptyText", "Keine offenen Rechnungen gefunden.")
        }

        function test_chipRows() {
            const screen = open("filled", 1400, 900)
            const page = select(screen, "warten")
            const row = find(page, "openFilterRow")
            compare(row.open, false)
            screen.viewModel.toggleWaitingPaymentSectionFilter()
            tryCompare(row, "height", row.openHeight)
            compare(row.entries.map(e => e.label), ["Offen", "Entwurf", "Erinnerung gesendet", "Mahnung gesendet",
                                                   "Mahnung ausgesetzt", "Überfällig", "Teilzahlung", "Überzahlt"])
            compare(row.title, "Sektionen:")
            mouseClick(find(row, "filterChip_0"))
            compare(screen.viewModel.state.selectedInvoiceStatuses, ["Offen"])
            tryCompare(row.entries[0], "selected", true)
            mouseClick(row.closeButton)
            tryCompare(row, "open", false)

            const billable = select(screen, "abrechenbar")
            screen.viewModel.toggleAbrechenbarSectionFilter()
            const chips = find(billable, "billableFilterRow")
            tryCompare(chips, "height", chips.openHeight)
            compare(chips.entries.map(e => e.label), ["Manuell", "Manuell ohne Rezept", "Abgeschlossen", "Rezeptleiche",
                                                     "Patientenwunsch", "Terminleichen"])
            mouseClick(find(chips, "filterChip_1"))
            compare(screen.viewModel.state.selectedBillableReasons, ["manualOrphan"])
            tryCompare(find(billable, "invoicePrescriptionTable"), "count", 1)

            const closed = select(screen, "abgeschlossen")
            screen.viewModel.togglePaidSectionFilter()
            const exported = find(closed, "closedFilterRow")
            tryCompare(exported, "height", exported.openHeight)
            compare(exported.entries.map(e => e.label), ["Exportierte anzeigen"])
            mouseClick(find(exported, "filterChip_0"))
            compare(screen.viewModel.state.showExportedInvoices, true)
        }

        function test_trailingActions() {
            const screen = open("filled", 1400, 900)
            compare(find(select(screen, "abrechenbar"), "manualInvoiceButton").label, "Manuelle Rechnung")
            const closed = select(screen, "abgeschlossen")
            const button = find(closed, "datevExportButton")
            compare(button.label, "Datev-Export")
            verify(button.interactive)
            const narrow = open("filled", 560, 400)
            compare(find(select(narrow, "abrechenbar"), "manualInvoiceButton").label, "Manuell")
        }

        function test_portraitChipRowAndFooterAboveTheToolbar() {
            const screen = open("filled", 800, 1200)
            const page = select(screen, "kontoeingaenge")
            screen.viewModel.toggleBankTransactionStatusFilter()
            const toolbar = find(page, "invoiceFloatingToolbar")
            const footer = find(page, "portraitFooter")
            const filter = find(page, "portraitFilterRow")
            tryVerify(() => filter.height > 0 && find(page, "bankStatusFilterRow").height === find(page, "bankStatusFilterRow").openHeight)
            const bottomOf = it => it.mapToItem(page, 0, it.height).y
            const topOf = it => it.mapToItem(page, 0, 0).y
            // Stacked at the bottom of the tab, over the list: filter row, footer, toolbar.
            compare(Math.round(bottomOf(toolbar)), Math.round(page.height))
            compare(Math.round(bottomOf(footer)), Math.round(topOf(toolbar)))
            compare(Math.round(bottomOf(filter)), Math.round(topOf(footer)))
            verify(find(footer, "bankLastFetchedLabel") !== null)
            verify(find(page, "trailingAction") === null)
            // The list ends above the toolbar: 100 below its last row.
            compare(find(page, "invoiceBankTransactionTable").bottomPadding, 100)

            const closed = select(screen, "abgeschlossen")
            verify(find(closed, "datevExportIcon") !== null)
            verify(find(closed, "datevExportButton") === null)
        }
    }
}
