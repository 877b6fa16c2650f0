import QtQuick
import Halvex

// The body of the invoice page: a progress ring until the invoice is known, then its sections in three
// columns from 1100 px, two from 700 px, else one: hints and the amount reconciliation (unpaid only),
// invoice data, patient, lines, timeline, the linked receipts and the administration.
Item {
    id: root
    objectName: "invoiceDetailBody"
    property InvoiceDetailPage page: null
    readonly property var v: page ? page.page : ({})
    readonly property bool loaded: !!v.loaded
    readonly property bool paid: !!v.paid
    readonly property bool readOnly: !!v.readOnly
    readonly property alias grid: grid

    readonly property bool showsHints: !paid && (!v.hasAmountMismatch || !!v.bankWarning)
    readonly property bool showsReconciliation: !paid && !!v.hasAmountMismatch
    readonly property bool showsLinked: readOnly || !!v.hasLinked
    readonly property bool showsAdmin: !readOnly && (!!v.canCancelInvoice || !!v.voided)

    width: parent ? parent.width : implicitWidth
    // While loading: tall enough that the ring stands in the middle of the page.
    implicitHeight: loaded ? grid.implicitHeight + 16 : Math.max(120, (Window.height > 0 ? Window.height : 600) - 320)

    ProgressRing {
        objectName: "invoiceLoading"
        visible: !root.loaded
        anchors.centerIn: parent
        width: 40
        height: 40
        color: ThemeHelpers.onPrimary
    }

    SectionMasonry {
        id: grid
        objectName: "invoiceGrid"
        visible: root.loaded
        width: root.width
        columns: root.width >= 1100 ? 3 : root.width >= 700 ? 2 : 1

        InvoiceHintsSection { visible: root.showsHints; page: root.page }
        InvoiceReconciliationSection { visible: root.showsReconciliation; page: root.page }
        InvoiceInfoSection { page: root.page }
        InvoicePatientSection { page: root.page }
        InvoicePositionsSection { page: root.page }
        InvoiceTimelineSection { page: root.page }
        InvoiceLinkedTransactionsSection { visible: root.showsLinked; page: root.page }
        InvoiceAdminSection { visible: root.showsAdmin; page: root.page }
    }
}
