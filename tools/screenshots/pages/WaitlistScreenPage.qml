import QtQuick
import Halvex

// The waitlist page over the whole window, with the dialog layer for its dialogs.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property alias screen: screen
    WaitlistScreen {
        id: screen
        anchors.fill: parent
    }
    DialogLayer {}
}
