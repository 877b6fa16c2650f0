import QtQuick
import Halvex

// The practice tab's page with its meetings, with the dialog layer for the meeting editor.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    OfficePlaceholderPage {
        anchors.fill: parent
    }
    DialogLayer {}
}
