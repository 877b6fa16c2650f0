import QtQuick
import Halvex

// The services catalogue over the whole window, with the dialog layer for its dialogs.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    LeistungenScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
