import QtQuick
import Halvex

// The header of the billable prescriptions: "Rezept vom", "Patient", "Termine" (from 1150 wide),
// "Letzter Termin" (from 900), "Grund" and the action column (from 500). Both date columns sort by
// the latest billing-relevant date.
TableHeader {
    id: root
    objectName: "invoicePrescriptionHeader"
    property InvoiceViewModel viewModel: null

    function sortBy(key) { return ascending => { if (root.viewModel) root.viewModel.sortCompletedPrescriptions(key, ascending) } }

    titleColor: ThemeHelpers.onPrimary
    columns: [
        { title: "Rezept vom", weight: 1, sortable: true, onSort: sortBy("date") },
        { title: "Patient", weight: 1, sortable: true, onSort: sortBy("patient") },
        { title: "Termine", weight: 1, minScreenWidth: 1150, sortable: true, onSort: sortBy("appointments") },
        { title: "Letzter Termin", weight: 1, minScreenWidth: 900, sortable: true, onSort: sortBy("date") },
        { title: "Grund", weight: 1, sortable: true, onSort: sortBy("reason") },
        { title: "", width: 40, minScreenWidth: 500 }
    ]
}
