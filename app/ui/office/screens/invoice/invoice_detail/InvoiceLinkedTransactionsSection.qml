import QtQuick
import Halvex

// "Zugeordnete Kontoeingänge": the receipts assigned to the invoice; a row opens its receipt. While the
// invoice is open and the page not read-only, a receipt assigned by hand can be unassigned after a
// question.
Section {
    id: root
    objectName: "linkedTransactionsSection"
    property InvoiceDetailPage page: null
    readonly property var v: page ? page.page : ({})
    readonly property var rows: page ? page.linkedRows : []

    title: "Zugeordnete Kontoeingänge"
    subtitle: "Kontoeingänge"
    icon: 0xE84F
    padding: 8

    function confirmUnassign(row) {
        const page = root.page
        return DialogHost.showDialog("DialogAlert", {
            title: "Zuordnung aufheben",
            message: "Soll die Zuordnung dieses Kontoeingangs zur Rechnung aufgehoben werden? Der Kontoeingang bleibt "
                     + "erhalten und kann erneut zugewiesen werden.",
            maximumWidth: 380,
            cancelLabel: "Abbrechen",
            confirmLabel: "Zuordnung aufheben",
            destructive: true
        }).then(answer => { if (answer === true && page) page.unassignReceipt(row.id) })
    }

    Column {
        width: parent.width
        TextEmptyList {
            objectName: "linkedEmpty"
            visible: root.rows.length === 0
            width: parent.width
            message: "Keine zugeordneten Kontoeingänge."
            icon: 0xE84F
            color: ThemeHelpers.onPrimary
        }
        InvoiceReceiptTable {
            objectName: "linkedReceiptTable"
            visible: root.rows.length > 0
            width: parent.width
            page: root.page
            rows: root.rows
            textColor: ThemeHelpers.onPrimary
            dividerColor: root.borderColor
            rowActionOff: true
            onRowTap: row => { if (row.id !== undefined && row.id !== null) root.page.openReceipt(row.id) }
            onRowDelete: root.v.showUnassign ? (row => root.confirmUnassign(row)) : null
            canDeleteRow: row => !!row.manual
        }
    }
}
