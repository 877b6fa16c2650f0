import QtQuick
import Halvex

// The status filter of the bank receipts tab: "Filtern:", one chip per matching status (and one for
// every chargeback) and the close button; closed it takes no space.
SectionFilterRow {
    id: root
    objectName: "bankStatusFilterRow"
    property InvoiceViewModel viewModel: null

    // In display order: value and chip label.
    readonly property var statuses: [
        { value: "unmatched", label: "Keine Rechnung" },
        { value: "amount_mismatch", label: "Teilzahlung" },
        { value: "matched", label: "Zugeordnet" },
        { value: "other_output", label: "Sonstige Einnahme" },
        { value: "reversal", label: "Rückbuchungen" }
    ]
    readonly property var selected: viewModel ? viewModel.state.selectedBankTransactionStatuses : []

    title: "Filtern:"
    open: viewModel ? viewModel.state.showBankTransactionStatusFilter : false
    entries: statuses.map(s => ({
        label: s.label,
        selected: root.selected.indexOf(s.value) >= 0,
        selectedAction: on => { if (root.viewModel) root.viewModel.toggleBankTransactionStatus(s.value, on) }
    }))
    closeAction: function() { if (root.viewModel) root.viewModel.toggleBankTransactionStatusFilter() }
}
