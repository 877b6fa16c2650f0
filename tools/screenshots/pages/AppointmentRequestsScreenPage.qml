import QtQuick
import Halvex

// The online requests page over the whole window, with the dialog layer for its dialogs.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property alias screen: screen
    AppointmentRequestsScreen {
        id: screen
        anchors.fill: parent
    }
    DialogLayer {}
}
