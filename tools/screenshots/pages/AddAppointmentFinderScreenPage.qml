import QtQuick
import Halvex

// The planner page over the whole window, with the dialog and toast layers.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property alias screen: screen
    AddAppointmentFinderScreen {
        id: screen
        anchors.fill: parent
    }
    DialogLayer {}
}
