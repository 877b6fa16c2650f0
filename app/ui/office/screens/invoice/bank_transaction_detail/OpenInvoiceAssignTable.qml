import QtQuick
import Halvex

// The open invoices of the assignment dialog: "Rechnung", "Patient", "Termine" and "Betrag", sortable
// by number, patient and total. A tap on a row (not while a write runs) assigns the receipt to that
// invoice and, when that worked, closes the dialog; the page stays. Without rows the empty-list text.
Column {
    id: root
    objectName: "openInvoiceAssignTable"
    property BankTransactionDetailPage model: null
    // Called with the invoice id; returns a promise of whether it was assigned.
    property var assignAction: id => root.model.assignInvoice(id)
    // Called after a successful assignment (closes the dialog around the table).
    property var assignedAction: null
    readonly property var page: model ? model.page : ({})
    readonly property var rows: model ? model.invoiceRows : []
    readonly property bool saving: !!page.isSaving
    readonly property var sortKeys: ["number", "patient", "", "total"]

    function sortBy(key) { return ascending => { if (root.model) root.model.sortInvoices(key, ascending) } }

    TableHeader {
        objectName: "openInvoiceHeader"
        width: root.width
        blurredBackground: false
        transparentBackground: true
        titleColor: ThemeHelpers.onPrimary
        columns: [
            { title: "Rechnung", weight: 1, sortable: true, onSort: root.sortBy("number") },
            { title: "Patient", weight: 2, sortable: true, onSort: root.sortBy("patient") },
            { title: "Termine", weight: 1 },
            { title: "Betrag", weight: 1, sortable: true, onSort: root.sortBy("total") }
        ]
        sortedIndex: root.sortKeys.indexOf(root.page.sortColumn || "-")
        ascending: !!root.page.sortAscending
    }
    Repeater {
        model: root.rows
        delegate: Column {
            id: rowItem
            required property var modelData
            required property int index
            width: root.width
            TableBodyRow {
                objectName: "openInvoice_" + rowItem.modelData.id
                width: parent.width
                textColor: ThemeHelpers.onPrimary
                cells: [
                    { weight: 1, text: rowItem.modelData.number, maxLines: 1 },
                    { weight: 2, text: rowItem.modelData.patient, maxLines: 1 },
                    { weight: 1, text: rowItem.modelData.appointments, maxLines: 1 },
                    { weight: 1, text: rowItem.modelData.total, maxLines: 1 }
                ]
                // The table is built anew while the write runs: the follow-up is taken along.
                tapAction: root.saving ? null : function() {
                    const done = root.assignedAction
                    root.assignAction(rowItem.modelData.id).then(ok => {
                        if (ok && typeof done === "function") done()
                    })
                }
            }
            TableRowDivider { visible: rowItem.index < root.rows.length - 1 }
        }
    }
    TextEmptyList {
        objectName: "openInvoicesEmpty"
        visible: root.rows.length === 0
        width: root.width
        message: root.page.emptyInvoicesText || ""
        color: ThemeHelpers.onPrimary
        icon: 0xE873
    }
}
