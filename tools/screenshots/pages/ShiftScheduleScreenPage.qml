import QtQuick
import Halvex

// The roster page of a therapist over the whole window, with the dialog layer for its day dialog.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    ShiftScheduleScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
