import QtQuick
import Halvex

// The practice's edit screen over the whole window, with the dialog layer for its discard dialog.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    OfficeDetailScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
