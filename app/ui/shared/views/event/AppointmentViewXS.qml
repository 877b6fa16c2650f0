import QtQuick
import Halvex

// The content of the narrowest tile: the initials stacked.
Item {
    id: root
    required property var model
    property color darkColor: "black"

    objectName: "appointmentViewXS"
    clip: true
    AppointmentNameView {
        anchors.centerIn: parent
        width: parent.width
        model: root.model
        variant: "initialsStacked"
    }
}
