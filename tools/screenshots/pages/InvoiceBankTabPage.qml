import QtQuick
import Halvex

// The bank receipts tab's views as the invoice screen stacks them: the last fetch at the top right,
// the chargeback hint over the status filter row, and the table card with its header.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property InvoiceViewModel viewModel: null
    property var lastFetched: null

    Item {
        id: bar
        width: parent.width
        height: 48
        BankLastFetchedLabel {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            lastFetched: page.lastFetched
        }
    }
    Column {
        id: filters
        anchors.top: bar.bottom
        x: 16
        width: parent.width - 32
        spacing: 8
        BankChargebackHint { width: parent.width; viewModel: page.viewModel }
        BankTransactionStatusFilterRow { width: parent.width; viewModel: page.viewModel }
        Item { width: 1; height: 4 }
    }
    ShrinkableTableSection {
        anchors.top: filters.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        table: Component {
            Item {
                readonly property int count: page.viewModel ? page.viewModel.shownBankTransactionCount : 0
                implicitHeight: table.implicitHeight
                InvoiceBankTransactionTable {
                    id: table
                    anchors.fill: parent
                    viewModel: page.viewModel
                    count: parent.count
                    shrinkWrap: parent.count <= 50
                    emptyText: page.viewModel && page.viewModel.searchController.text.trim() !== ""
                               ? "Keine passenden Einträge gefunden." : "Keine Kontoeingänge gefunden."
                }
                InvoiceBankTransactionHeader {
                    width: parent.width
                    viewModel: page.viewModel
                }
            }
        }
    }
    DialogLayer {}
}
