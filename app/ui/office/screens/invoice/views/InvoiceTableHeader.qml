import QtQuick
import Halvex

// The header of the waiting ("open") or the closed invoices, the columns of InvoiceTable in the
// configuration of its list; on narrow screens "R.-Nr." at weight 0.6 and the status at 1.4.
TableHeader {
    id: root
    objectName: "invoiceTableHeader"
    property InvoiceViewModel viewModel: null
    // "open" or "closed".
    property string list: "open"
    readonly property bool narrow: screenWidth < 600

    function sortBy(key) {
        return ascending => {
            if (!root.viewModel) return
            if (root.list === "open") root.viewModel.sortOpenInvoices(key, ascending)
            else root.viewModel.sortPaidInvoices(key, ascending)
        }
    }

    titleColor: ThemeHelpers.onPrimary
    columns: {
        const number = { title: narrow ? "R.-Nr." : "Rechnung", weight: narrow ? 0.6 : 1, sortable: true, onSort: sortBy("number") }
        const patient = { title: "Patient", weight: 1, sortable: true, onSort: sortBy("patient") }
        const total = { title: "Betrag", weight: 1, sortable: true, onSort: sortBy("total") }
        const status = { title: "Status", weight: narrow ? 1.4 : 1, sortable: true, onSort: sortBy("status") }
        if (list === "open")
            return [number, patient, total,
                    { title: "Rechnungsdatum", weight: 1, minScreenWidth: 900, sortable: true, onSort: sortBy("createdAt") },
                    { title: "Erinnerung", weight: 1, minScreenWidth: 900, sortable: true, onSort: sortBy("paymentReminder") },
                    { title: "Mahnung", weight: 1, minScreenWidth: 900, sortable: true, onSort: sortBy("dunningSent") },
                    { title: "Nächste Aktion", weight: 1, minScreenWidth: 1150, sortable: true, onSort: sortBy("dueDate") },
                    status,
                    { title: "", width: 40, minScreenWidth: 500 }]
        return [number, patient,
                { title: "Termine", weight: 1, minScreenWidth: 1150 },
                { title: "Letzter Termin", weight: 1, minScreenWidth: 900, sortable: true, onSort: sortBy("latestDate") },
                total,
                { title: "Erstellt", weight: 1, minScreenWidth: 900, sortable: true, onSort: sortBy("createdAt") },
                status]
    }
}
