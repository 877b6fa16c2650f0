import QtQuick
import QtTest
import Halvex
import HalvexTest

// The bank receipts tab's views over a sample view model: the rows and their cells by width, the
// header aligned with them, the empty text, the status filter row, the chargeback hint and the
// last-fetched label.
Item {
    id: root
    width: 1600
    height: 900

    TestInvoices { id: samples }

    Component {
        id: tabComponent
        Rectangle {
            id: tab
            property string kind: "receipts"
            property real testWidth: 1600
            readonly property InvoiceViewModel vm: samples.create(kind, tab)
            readonly property alias table: table
            readonly property alias header: header
            readonly property alias filterRow: filterRow
            readonly property alias hint: hint
            width: testWidth
            height: 900
            color: ThemeHelpers.primaryColor
            Column {
                id: filters
                width: parent.width
                BankChargebackHint { id: hint; width: parent.width; viewModel: tab.vm }
                BankTransactionStatusFilterRow { id: filterRow; width: parent.width; viewModel: tab.vm }
            }
            Item {
                anchors.top: filters.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                InvoiceBankTransactionTable {
                    id: table
                    anchors.fill: parent
                    viewModel: tab.vm
                    count: tab.vm.shownBankTransactionCount
                    screenWidth: tab.testWidth
                    emptyText: tab.vm.searchController.text.trim() !== "" ? "Keine passenden Einträge gefunden." : "Keine Kontoeingänge gefunden."
                }
                InvoiceBankTransactionHeader {
                    id: header
                    width: parent.width
                    viewModel: tab.vm
                    screenWidth: tab.testWidth
                }
            }
        }
    }
    Component {
        id: labelComponent
        BankLastFetchedLabel {}
    }

    TestCase {
        name: "InvoiceBankViews"
        when: windowShown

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
        function selectAll(vm) {
            for (const s of ["unmatched", "amount_mismatch", "matched", "other_output", "reversal"])
                vm.toggleBankTransactionStatus(s, true)
        }
        function rowOf(tab, id) { return find(tab.table, "bank_transaction_" + id) }
        // A chip once the row has laid out its chips anew (new entries make new chips).
        function chip(row, index) {
            tryVerify(() => { const last = find(row, "filterChip_4"); return last !== null && last.x > 0 })
            return find(row, "filterChip_" + index)
        }

        function test_rows_cells_and_the_aligned_header_data() {
            return [
                { tag: "1600", width: 1600, cells: 6, titles: ["Name", "Buchungstext", "Betrag", "Datum", "IBAN", "Status"] },
                { tag: "899", width: 899, cells: 5, titles: ["Name", "Buchungstext", "Betrag", "Datum", "Status"] },
                // The status title goes, its column stays: the rows keep their status cell.
                { tag: "699", width: 699, cells: 4, titles: ["Name", "Betrag", "Datum", ""] },
            ]
        }
        function test_rows_cells_and_the_aligned_header(data) {
            const tab = createTemporaryObject(tabComponent, root, { testWidth: data.width })
            selectAll(tab.vm)
            compare(tab.vm.shownBankTransactionCount, 8)
            tryVerify(() => rowOf(tab, 3) !== null)
            compare(tab.header.shownColumns.map(c => c.title), data.titles)
            const row = rowOf(tab, 3)
            compare(row.shownCells.length, data.cells)
            compare(row.widths.length, tab.header.widths.length)
            for (let i = 0; i < row.widths.length; ++i) fuzzyCompare(row.widths[i], tab.header.widths[i], 0.01)
            // The over-paid receipt: its pill in red with the group's tooltip.
            const pill = find(row, "bankStatusPill")
            compare(pill.label, "Überzahlt")
            verify(Qt.colorEqual(pill.color, "#C34A36"))
            compare(pill.tooltip, "Als Überzahlung der Rechnung R2605-43 zugeordnet.\nGezahlt: 50,00 € · Erwartet: 80,00 €")
            const texts = row.shownCells.filter(c => c.text !== undefined).map(c => c.text)
            verify(texts.indexOf("Mehmet Yılmaz") >= 0)
            verify(texts.indexOf("50,00 €") >= 0)
            if (data.width >= 900) verify(texts.indexOf("DE75****08001245126199") >= 0)
        }

        function test_blank_receipt_and_empty_texts() {
            const tab = createTemporaryObject(tabComponent, root)
            // The receipts without invoice first: the blank one shows its fallbacks.
            compare(tab.vm.shownBankTransactionCount, 2)
            tryVerify(() => rowOf(tab, 7) !== null)
            const texts = rowOf(tab, 7).shownCells.filter(c => c.text !== undefined).map(c => c.text)
            compare(texts[0], "Unbekannt")
            compare(texts[texts.length - 1], "-")
            tab.vm.searchController.text = "nirgends"
            tryCompare(tab.table, "count", 0)
            compare(find(tab.table, "emptyListMessage").text, "Keine passenden Einträge gefunden.")
            const empty = createTemporaryObject(tabComponent, root, { kind: "empty" })
            compare(find(empty.table, "emptyListMessage").text, "Keine Kontoeingänge gefunden.")
        }

        function test_the_status_filter_row() {
            const tab = createTemporaryObject(tabComponent, root)
            compare(tab.filterRow.height, 0)
            tab.vm.toggleBankTransactionStatusFilter()
            // Chips take clicks once the row has opened whole (it clips them while it grows).
            tryVerify(() => tab.filterRow.height > 20 && tab.filterRow.height === tab.filterRow.openHeight)
            compare(tab.filterRow.entries.map(o => o.label), ["Keine Rechnung", "Teilzahlung", "Zugeordnet", "Sonstige Einnahme", "Rückbuchungen"])
            compare(tab.filterRow.entries.map(o => o.selected), [true, false, false, false, false])
            mouseClick(chip(tab.filterRow, 2))
            compare(tab.vm.state.selectedBankTransactionStatuses.sort(), ["matched", "unmatched"])
            compare(tab.vm.shownBankTransactionCount, 3)
            mouseClick(chip(tab.filterRow, 0))
            compare(tab.vm.state.selectedBankTransactionStatuses, ["matched"])
            mouseClick(find(tab.filterRow, "filterClose"))
            verify(!tab.vm.state.showBankTransactionStatusFilter)
            tryCompare(tab.filterRow, "height", 0)
        }

        function test_the_chargeback_hint_data() {
            return [
                { tag: "one", kind: "receipts", text: "Auf dem Konto liegt eine Rückbuchung. Das Geld ist zurückgegangen — die zugehörige Rechnung gilt womöglich noch als bezahlt." },
                { tag: "three", kind: "chargebacks", text: "Auf dem Konto liegt 3 Rückbuchungen. Das Geld ist zurückgegangen — die zugehörige Rechnung gilt womöglich noch als bezahlt." },
            ]
        }
        function test_the_chargeback_hint(data) {
            const tab = createTemporaryObject(tabComponent, root, { kind: data.kind })
            verify(tab.hint.height > 0)
            compare(find(tab.hint, "bankChargebackText").text, data.text)
            mouseClick(find(tab.hint, "bankChargebackReveal"))
            verify(tab.vm.state.showBankTransactionStatusFilter)
            verify(tab.vm.state.selectedBankTransactionStatuses.indexOf("reversal") >= 0)
            tryVerify(() => tab.filterRow.entries[4].selected)
            compare(tab.hint.height, 0)
            verify(!tab.hint.visible)
        }

        // WCAG 2 contrast of two opaque colours; `over` lays a translucent colour on an opaque ground.
        function luminance(c) {
            const lin = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
            return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
        }
        function contrast(a, b) {
            const la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }
        function over(top, ground) {
            return Qt.rgba(top.r * top.a + ground.r * (1 - top.a), top.g * top.a + ground.g * (1 - top.a),
                           top.b * top.a + ground.b * (1 - top.a), 1)
        }
        // The hint's texts read on its red band over the tab's card (the secondary colour): 4.5 : 1 at
        // least, the button's label as the message.
        function test_the_chargeback_hint_is_legible() {
            const tab = createTemporaryObject(tabComponent, root, { kind: "chargebacks" })
            const band = over(find(tab.hint, "bankChargebackBox").color, ThemeHelpers.secondaryColor)
            const label = find(tab.hint, "bankChargebackReveal").surface.foreground
            verify(contrast(label, band) >= 4.5, "the button's label at " + contrast(label, band).toFixed(2) + " : 1")
            const text = find(tab.hint, "bankChargebackText").color
            verify(contrast(text, band) >= 4.5, "the message at " + contrast(text, band).toFixed(2) + " : 1")
        }

        function test_sorting_from_the_header() {
            const tab = createTemporaryObject(tabComponent, root)
            selectAll(tab.vm)
            tab.header.tap(2)
            compare(tab.vm.state.bankSortCol, "amount")
            compare(tab.vm.state.bankSortAsc, false)
            tab.header.tap(2)
            compare(tab.vm.state.bankSortAsc, true)
            tryVerify(() => rowOf(tab, 7) !== null)
            compare(tab.vm.bankTransactionRowAt(0).amount, "-45,00 €")
        }

        function test_the_last_fetched_label() {
            const never = createTemporaryObject(labelComponent, root)
            compare(find(never, "bankLastFetchedText").text, "Noch kein Abruf")
            compare(never.message, "Es wurden noch keine Umsätze vom Bankkonto abgerufen.")
            const fetched = createTemporaryObject(labelComponent, root, { lastFetched: new Date(2026, 5, 3, 14, 5) })
            compare(find(fetched, "bankLastFetchedText").text, "Stand: 03.06.2026 14:05")
            compare(fetched.message, "Zuletzt vom Konto abgerufen am 03.06.2026 14:05 Uhr.")
        }
    }
}
