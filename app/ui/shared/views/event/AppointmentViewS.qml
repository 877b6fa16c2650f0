import QtQuick
import Halvex

// The content of a small tile: the initials above the status circle.
Item {
    id: root
    required property var model
    property color darkColor: "black"
    property var statusCycleAction: null
    property bool showStatusCircle: false

    objectName: "appointmentViewS"

    Item {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: statusView.visible ? statusView.top : parent.bottom
        clip: true
        AppointmentNameView {
            anchors.centerIn: parent
            width: parent.width
            model: root.model
            variant: "initials"
            lines: 1
        }
    }
    // Made only while shown: the tiles of appointments not yet begun show none.
    Loader {
        id: statusView
        active: root.showStatusCircle
        visible: active
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        sourceComponent: AppointmentStatusView {
            model: root.model
            darkColor: root.darkColor
            statusCycleAction: root.statusCycleAction
        }
    }
}
