import QtQuick
import Halvex

// The invoice page over the whole window, with the dialog layer for its dialogs.
Rectangle {
    color: ThemeHelpers.canvasColor
    InvoiceDetailScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
