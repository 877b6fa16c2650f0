import QtQuick
import Halvex

// The bank receipts of the invoice page: name, purpose, amount and booking date, sortable by name,
// amount and date; with `onRowDelete` a last column whose button (shown while the row is hovered)
// removes the row's receipt where `canDeleteRow` allows it. A tap goes to `onRowTap`, else (unless
// `rowActionOff`, and not while a write runs) to `rowAction`.
Column {
    id: root
    objectName: "invoiceReceiptTable"
    property InvoiceDetailPage page: null
    property var rows: []
    property color textColor: ThemeHelpers.onPrimary
    property color dividerColor: "transparent"
    property var rowAction: null
    property bool rowActionOff: false
    property var onRowTap: null
    property var onRowDelete: null
    property var canDeleteRow: null
    readonly property var v: page ? page.page : ({})
    readonly property bool saving: !!v.isSaving
    readonly property bool deletes: typeof onRowDelete === "function"
    readonly property var sortKeys: ["name", "", "amount", "date"]

    function sortBy(key) { return ascending => { if (root.page) root.page.sortBankTransactions(key, ascending) } }
    function tapFor(row) {
        if (typeof root.onRowTap === "function") return () => root.onRowTap(row)
        if (!root.rowActionOff && !root.saving && typeof root.rowAction === "function") return () => root.rowAction(row)
        return null
    }

    TableHeader {
        objectName: "receiptHeader"
        width: root.width
        blurredBackground: false
        transparentBackground: true
        titleColor: root.textColor
        dividerColor: root.dividerColor
        columns: {
            const c = [
                { title: "Name", weight: 1.8, sortable: true, onSort: root.sortBy("name") },
                { title: "Verwendungszweck", weight: 2.6 },
                { title: "Betrag", weight: 1, sortable: true, onSort: root.sortBy("amount") },
                { title: "Datum", weight: 1, sortable: true, onSort: root.sortBy("date") }
            ]
            if (root.deletes) c.push({ title: "", weight: 1 })
            return c
        }
        sortedIndex: root.sortKeys.indexOf(root.v.sortColumn || "-")
        ascending: !!root.v.sortAscending
    }
    TextEmptyList {
        objectName: "receiptsEmpty"
        visible: root.rows.length === 0
        width: root.width
        message: root.v.emptyBankTransactionText || ""
        icon: 0xE84F
        color: root.textColor
    }
    Repeater {
        model: root.rows
        delegate: Column {
            id: rowItem
            required property var modelData
            required property int index
            readonly property bool canDelete: root.deletes && (typeof root.canDeleteRow !== "function" || root.canDeleteRow(modelData))
            width: root.width
            TableBodyRow {
                id: bodyRow
                objectName: "receipt_" + rowItem.modelData.id
                width: parent.width
                textColor: root.textColor
                cells: {
                    const c = [
                        { weight: 1.8, text: rowItem.modelData.name, maxLines: 1 },
                        { weight: 2.6, text: rowItem.modelData.purpose, maxLines: 2 },
                        { weight: 1, text: rowItem.modelData.amountText, maxLines: 1 },
                        { weight: 1, text: rowItem.modelData.date, maxLines: 1 }
                    ]
                    if (root.deletes) c.push({ weight: 1, text: "", child: deleteCell })
                    return c
                }
                tapAction: root.tapFor(rowItem.modelData)
            }
            Component {
                id: deleteCell
                Item {
                    objectName: rowItem.canDelete ? "unassignCell" : "unassignPlaceholder"
                    width: 40
                    height: 40
                    ButtonIcon {
                        objectName: "unassignButton"
                        anchors.centerIn: parent
                        visible: rowItem.canDelete && bodyRow.hovered
                        icon: Icons.Delete
                        color: root.textColor
                        pressAction: rowItem.canDelete ? (() => root.onRowDelete(rowItem.modelData)) : null
                    }
                }
            }
            TableRowDivider { visible: rowItem.index < root.rows.length - 1; color: root.dividerColor }
        }
    }
}
