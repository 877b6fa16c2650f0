import QtQuick
import Halvex

// "Verwaltung": what a storno does, or that the invoice is cancelled or itself a storno; the storno
// button asks before it cancels, and shows why when it cannot.
Section {
    id: root
    objectName: "adminSection"
    property InvoiceDetailPage page: null
    readonly property var v: page ? page.page : ({})
    readonly property bool closed: !!v.isCancelled || !!v.isCancellationInvoice

    title: "Verwaltung"
    icon: 0xEF3D
    padding: 16

    Column {
        width: parent.width
        spacing: 12
        TextBodyMedium {
            objectName: "cancellationExplanation"
            width: parent.width
            wrapMode: Text.WordWrap
            color: ThemeHelpers.onPrimary
            text: root.v.cancellationExplanation || ""
        }
        Item {
            visible: !root.closed
            width: parent.width
            height: cancelButton.implicitHeight
            ButtonOutlined {
                id: cancelButton
                objectName: "cancelInvoiceButton"
                anchors.horizontalCenter: parent.horizontalCenter
                label: root.v.cancelButtonLabel || "Rechnung stornieren"
                icon: 0xEF6E
                disabledHint: root.v.cancellationBlockedReason || ""
                pressAction: root.v.loaded && !root.v.isCancelling ? (() => root.page.confirmCancellation()) : null
            }
        }
    }
}
