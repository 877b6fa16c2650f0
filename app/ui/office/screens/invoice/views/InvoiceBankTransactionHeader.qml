import QtQuick
import Halvex

// The header of the bank receipts table, with the sortable titles "Name", "Betrag", "Datum" and
// "Status". Below 700 wide the "Status" title is left out while its column keeps its share of the
// width: the rows keep their status cell at every width, so header and rows stay aligned.
TableHeader {
    id: root
    objectName: "bankTransactionHeader"
    property InvoiceViewModel viewModel: null

    readonly property var sortKeys: ["name", "", "amount", "date", "", "status"]
    readonly property bool statusTitleShown: screenWidth >= 700

    function sortBy(key) { return ascending => { if (root.viewModel) root.viewModel.sortBankTransactions(key, ascending) } }

    columns: [
        { title: "Name", weight: 1, sortable: true, onSort: sortBy("name") },
        { title: "Buchungstext", weight: 2, minScreenWidth: 700 },
        { title: "Betrag", weight: 1, sortable: true, onSort: sortBy("amount") },
        { title: "Datum", weight: 1, sortable: true, onSort: sortBy("date") },
        { title: "IBAN", weight: 1, minScreenWidth: 900 },
        statusTitleShown ? { title: "Status", weight: 1, sortable: true, onSort: sortBy("status") } : { title: "", weight: 1 }
    ]
    sortedIndex: viewModel ? sortKeys.indexOf(viewModel.state.bankSortCol || "-") : -1
    ascending: viewModel ? viewModel.state.bankSortAsc : false
}
