import QtQuick
import QtTest
import Halvex
import HalvexSamples

// The bank receipt page: the toolbar pill and actions, the hints with their badge and markers, the
// sections in one or two columns, the progress ring until the receipt arrives, the assignment dialog
// (search, sort, rebuilt table, rows locked while a write runs, closed after an assignment), the
// question before marking as other income, and a receipt deleted elsewhere.
Item {
    id: root
    width: 1200
    height: 900

    // Fresh samples per test: the writes and the receipt stream start empty.
    Component { id: samplesComponent; SampleBankReceipts {} }
    property SampleBankReceipts samples: null
    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component { id: screenComponent; BankTransactionDetailScreen { anchors.fill: parent; navigator: nav } }
    DialogLayer {}

    TestCase {
        name: "BankTransactionDetailScreen"
        when: windowShown

        function init() {
            nav.pops = 0
            root.samples = createTemporaryObject(samplesComponent, root)
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function find(item, name) {
            if (!item) return null
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const r = find(item.children[i], name)
                if (r) return r
            }
            return null
        }
        function findAll(item, name, out) {
            if (item.objectName === name && item.visible) out.push(item)
            for (let i = 0; i < item.children.length; ++i) findAll(item.children[i], name, out)
            return out
        }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, root)
            root.samples.fill(screen.model, kind)
            waitForRendering(screen)
            return screen
        }
        function dialog() { return find(root, "assignInvoiceDialog") }
        function texts(item) { return findAll(item, "hintText", []).map(t => t.text) }

        function test_aFittingReceiptShowsItsStatusDataAndInvoice() {
            const screen = open("matched")
            compare(find(screen, "bankTransactionStatusPill").label, "Zugeordnet")
            compare(find(screen, "bankTransactionStatusPill").tooltip, screen.pageValues.statusExplanation)
            compare(screen.page.primaryActionLabel, "Rechnung zuweisen")
            // Assigned: no "Als sonstige Einnahme".
            compare(screen.page.action1Label, "")
            const hints = find(screen, "hintsSection")
            compare(hints.counter, 0)
            compare(texts(hints)[1], "Betrag: 360,00 € · Rechnungsbetrag: 360,00 €")
            compare(texts(hints)[2], "Versender: Lena Wagner · Rechnungsempfänger: Lena Wagner")
            const markers = findAll(hints, "hintMarker", [])
            verify(Qt.colorEqual(markers[1].color, "#318843"))
            verify(Qt.colorEqual(markers[2].color, "#318843"))
            compare(find(screen, "purposeField").value, "RE R2602-14 Lena Wagner")
            compare(find(screen, "amountField").value, "360,00 €")
            compare(find(screen, "bookingDateField").value, "11.03.2026")
            compare(find(screen, "valueDateField").value, "12.03.2026")
            compare(find(screen, "assignedInvoiceTitle").text, "Rechnung R2602-14")
            compare(find(screen, "assignedInvoiceLine").text, "Lena Wagner · 360,00 €")
            // Two columns from 700 px.
            const grid = find(screen, "bankTransactionGrid")
            compare(grid.columns, 2)
            root.width = 600
            tryCompare(grid, "columns", 1)
            root.width = 1200
        }

        function test_aShortPaymentFromAnotherNameWarns() {
            const screen = open("mismatch")
            const hints = find(screen, "hintsSection")
            compare(texts(hints)[1], "Betrag: 359,50 € · Rechnungsbetrag: 360,00 € · Differenz: -0,50 €")
            compare(texts(hints)[2], "Versender: Thomas Berger · Rechnungsempfänger: Lena Wagner — weicht ab, bitte Zuordnung prüfen")
            const markers = findAll(hints, "hintMarker", [])
            verify(Qt.colorEqual(markers[1].color, "#008EA8"))
            verify(Qt.colorEqual(markers[2].color, "#008EA8"))
        }

        function test_anUnassignedReceiptNeedsAttentionAndOffersOtherIncome() {
            const screen = open("unmatched")
            const hints = find(screen, "hintsSection")
            compare(hints.counter, 1)
            verify(Qt.colorEqual(hints.color, ThemeHelpers.primaryContainer))
            compare(texts(hints).length, 1)
            verify(!find(screen, "assignedInvoiceSection"))
            // The button of the bottom bar.
            const otherIncome = find(find(screen, "detailBottomBar"), "actionButton1")
            verify(otherIncome !== null)
            compare(otherIncome.label, "Als sonstige Einnahme")

            // The question; "Abbrechen" writes nothing.
            mouseClick(otherIncome)
            tryVerify(() => DialogHost.openCount === 1)
            const alert = find(root, "dialogAlert")
            compare(alert.title, "Als sonstige Einnahme markieren?")
            compare(alert.message, "Der Kontoeingang wird dauerhaft als sonstige Einnahme eingeordnet und keiner Rechnung zugewiesen.")
            compare(alert.confirmLabel, "Markieren")
            compare(alert.cancelLabel, "Abbrechen")
            DialogHost.dismissTop()
            tryCompare(DialogHost, "openCount", 0)
            compare(root.samples.writes.length, 0)

            // "Markieren" while the write runs: "Speichert..." and disabled; then the page closes.
            root.samples.holdWrites = true
            screen.markOtherIncome()
            tryCompare(root.samples, "writes", ["other"])
            compare(screen.page.action1Label, "Speichert...")
            compare(screen.page.action1, null)
            root.samples.release()
            tryCompare(nav, "pops", 1)
        }

        function test_aFailedMarkingKeepsThePage() {
            const screen = open("unmatched")
            root.samples.writesSucceed = false
            screen.markOtherIncome()
            tryCompare(root.samples, "writes", ["other"])
            wait(50)
            compare(nav.pops, 0)
            compare(screen.page.action1Label, "Als sonstige Einnahme")
        }

        function test_theAssignDialogSearchesSortsAndAssigns() {
            const screen = open("unmatched")
            screen.openAssignDialog()
            tryVerify(() => dialog() !== null)
            const d = dialog()
            compare(d.title, "Rechnung zuweisen")
            compare(d.cancelLabel, "Schließen")
            verify(!d.showConfirm)
            // Typing goes straight into the search.
            tryVerify(() => find(d, "assignInvoiceSearch").input.activeFocus)
            // The issued invoices, newest first; neither the paid one nor the draft is offered.
            let table = d.tableItem
            compare(table.rows.map(r => r.number), ["R2603-03033", "R2603-03031", "R2603-2", "R2602-14"])
            compare(table.rows[1].appointments, "3 von 10")
            compare(table.rows[1].total, "99,50 €")
            // Named by the invoice's patient: the prescriptions carry no names.
            compare(table.rows.map(r => r.patient), ["Emma Krüger", "Mira Schäfer", "Jonas Becker", "Lena Wagner"])

            // Searched with blanks: the table is built anew.
            const before = d.revision
            screen.model.searchController.text = "2603 - 0"
            verify(d.revision > before)
            table = d.tableItem
            compare(table.rows.map(r => r.number), ["R2603-03033", "R2603-03031"])
            screen.model.searchController.text = "zzz"
            compare(d.tableItem.rows.length, 0)
            compare(find(d.tableItem, "openInvoicesEmpty").message, "Keine passenden Rechnungen gefunden.")
            screen.model.searchController.text = ""

            // Sorted by total, ascending.
            screen.model.sortInvoices("total", true)
            compare(d.tableItem.rows.map(r => r.total), ["99,50 €", "120,00 €", "247,50 €", "360,00 €"])

            // A row while the write runs: the others are locked; the dialog closes, the page stays.
            root.samples.holdWrites = true
            const row = find(d.tableItem, "openInvoice_3033")
            verify(row.tapAction !== null)
            row.tapAction()
            tryCompare(root.samples, "writes", ["assign:3033"])
            verify(find(dialog().tableItem, "openInvoice_3012").tapAction === null)
            root.samples.release()
            tryCompare(DialogHost, "openCount", 0)
            compare(nav.pops, 0)
        }

        function test_aFailedAssignmentKeepsTheDialogOpen() {
            const screen = open("unmatched")
            root.samples.writesSucceed = false
            screen.openAssignDialog()
            tryVerify(() => dialog() !== null)
            find(dialog().tableItem, "openInvoice_3012").tapAction()
            tryCompare(root.samples, "writes", ["assign:3012"])
            wait(50)
            compare(DialogHost.openCount, 1)
        }

        function test_openedByIdItWaitsThenFollowsTheReceiptUntilItIsDeleted() {
            const screen = open("loading")
            verify(find(screen, "bankTransactionLoading") !== null)
            verify(!find(screen, "bankTransactionGrid"))
            compare(screen.page.primaryActionLabel, "Schließen")
            verify(!find(screen, "bankTransactionStatusPill"))
            screen.page.primaryAction()
            compare(nav.pops, 1)
            root.samples.deliver()
            tryVerify(() => find(screen, "bankTransactionGrid") !== null)
            compare(screen.page.primaryActionLabel, "Rechnung zuweisen")
            root.samples.deleteReceipt()
            tryVerify(() => find(screen, "bankTransactionLoading") !== null)
        }
    }
}
