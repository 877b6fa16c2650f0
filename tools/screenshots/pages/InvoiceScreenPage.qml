import QtQuick
import Halvex

// The invoice screen over the whole window, or in portrait in a frame three quarters as wide as
// high in the middle; with the dialog layer for the payment reason.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property InvoiceViewModel viewModel: null
    property bool portrait: false

    Loader {
        objectName: "invoiceScreenFrame"
        clip: true
        active: page.viewModel !== null
        width: page.portrait ? Math.round(page.height * 0.75) : page.width
        height: page.height
        anchors.horizontalCenter: parent.horizontalCenter
        sourceComponent: InvoiceScreen {
            viewModel: page.viewModel
            screenWidth: width
        }
    }
    DialogLayer {}
}
