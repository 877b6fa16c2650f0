import QtQuick
import Halvex

// The complaints page over the whole window, with the dialog layer for its dialogs.
Rectangle {
    color: ThemeHelpers.canvasColor
    ComplaintsScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
