import QtQuick
import Halvex

// The GKV billing tab over the whole window with the dialog layer; the fixture gives its services.
Rectangle {
    color: ThemeHelpers.canvasColor
    InvoiceGkvTab {
        anchors.fill: parent
        autoLoad: false
    }
    DialogLayer {}
}
