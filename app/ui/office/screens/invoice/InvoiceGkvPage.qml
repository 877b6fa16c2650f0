import QtQuick
import Halvex

// The invoice route's page while the invoice area has no screen of its own: the GKV billing tab, whose
// run changes refresh the area's statutory counters.
Rectangle {
    id: page
    objectName: "invoiceGkvPage"
    color: ThemeHelpers.canvasColor
    InvoiceViewModel { id: invoiceModel }
    InvoiceGkvTab {
        anchors.fill: parent
        runsChangedCallback: () => invoiceModel.refreshGkvBillable()
    }
}
