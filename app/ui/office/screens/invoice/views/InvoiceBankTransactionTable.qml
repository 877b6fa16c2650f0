import QtQuick
import Halvex

// The rows of the bank receipts tab: name, purpose (from 700 wide), amount, booking date, masked IBAN
// (from 900 wide) and the status pill, read from the view model's shown rows; or the empty-list
// message. A header placed over it (InvoiceBankTransactionHeader) finds room in the list's top margin.
Item {
    id: root
    objectName: "invoiceBankTransactionTable"
    property InvoiceViewModel viewModel: null
    // The number of shown rows (the view model's shownBankTransactionCount).
    property int count: 0
    property string emptyText: ""
    property color textColor: ThemeHelpers.onPrimary
    // True: as high as its rows (short lists); false: fills its height and builds rows as they scroll in.
    property bool shrinkWrap: false
    property real bottomPadding: 8
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property var listPadding: LayoutRules.tableListPadding(bottomPadding, 0)
    readonly property alias list: list

    implicitHeight: count === 0 ? listPadding.top + empty.implicitHeight + listPadding.bottom
                                : listPadding.top + list.contentHeight + listPadding.bottom

    ListView {
        id: list
        objectName: "bankTransactionList"
        visible: root.count > 0
        width: parent.width
        height: root.shrinkWrap ? Math.min(root.height, root.implicitHeight) : root.height
        interactive: !root.shrinkWrap
        clip: true
        reuseItems: true
        topMargin: root.listPadding.top
        bottomMargin: root.listPadding.bottom
        model: root.count
        delegate: Column {
            id: rowItem
            required property int index
            // Read again with each new state.
            readonly property var row: { root.viewModel && root.viewModel.state; return root.viewModel ? root.viewModel.bankTransactionRowAt(index) : ({}) }
            readonly property bool tappable: row.id !== undefined && row.id !== null
            width: ListView.view.width

            Component {
                id: purposeCell
                TooltipDefault {
                    width: parent ? parent.width : 0
                    height: purposeText.implicitHeight
                    message: rowItem.row.purpose || ""
                    TextBodyMedium {
                        id: purposeText
                        width: parent.width
                        text: rowItem.row.purpose || ""
                        color: root.textColor
                        maxLines: 1
                    }
                }
            }
            Component {
                id: statusCell
                Item {
                    implicitHeight: Math.max(20, pill.height)
                    height: implicitHeight
                    StatusPill {
                        id: pill
                        objectName: "bankStatusPill"
                        anchors.verticalCenter: parent.verticalCenter
                        label: rowItem.row.statusLabel || ""
                        color: rowItem.row.statusColor || "#C34A36"
                        tooltip: rowItem.row.statusTooltip || ""
                    }
                }
            }
            TableBodyRow {
                objectName: rowItem.tappable ? "bank_transaction_" + rowItem.row.id : "bankTransactionRow"
                width: parent.width
                screenWidth: root.screenWidth
                textColor: root.textColor
                cells: [
                    { weight: 1, text: rowItem.row.name || "", maxLines: 1 },
                    { weight: 2, minScreenWidth: 700, child: purposeCell },
                    { weight: 1, text: rowItem.row.amount || "", maxLines: 1 },
                    { weight: 1, text: rowItem.row.date || "", maxLines: 1 },
                    { weight: 1, minScreenWidth: 900, text: rowItem.row.iban || "", maxLines: 1 },
                    { weight: 1, child: statusCell }
                ]
                tapAction: rowItem.tappable ? function() { root.viewModel.openBankTransactionAt(rowItem.index, root) } : null
            }
            TableRowDivider { visible: rowItem.index < root.count - 1 }
        }
    }
    TextEmptyList {
        id: empty
        objectName: "bankTransactionsEmpty"
        visible: root.count === 0
        y: root.listPadding.top + Math.max(0, (root.height - root.listPadding.top - root.listPadding.bottom - height) / 2)
        width: parent.width
        message: root.emptyText
        color: root.textColor
        icon: 0xE84F
    }
}
