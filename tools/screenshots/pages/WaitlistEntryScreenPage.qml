import QtQuick
import Halvex

// The waitlist entry editor over the whole window, with the dialog layer for its dialogs.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property alias screen: screen
    WaitlistEntryScreen {
        id: screen
        anchors.fill: parent
    }
    DialogLayer {}
}
