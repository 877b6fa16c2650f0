import QtQuick
import Halvex

// A drop target for a dragged appointment tile: out of view above its own top edge until a drag
// starts, then slid in. A drop calls dropAction with the appointment's id (when there is an action).
Item {
    id: root
    property string label: ""
    property int idleIcon: 0
    property int activeIcon: idleIcon
    property color activeColor: ThemeHelpers.primaryColor
    property color idleColor: Qt.rgba(0, 0, 0, 175 / 255)
    // function(appointmentId), or null: the drop is taken and nothing happens.
    property var dropAction: null
    property bool hovering: false
    readonly property bool shown: AppointmentTileValues.isDraggingAppointment
    readonly property bool active: hovering || target.containsDrag

    height: 64
    clip: true
    enabled: shown

    DropArea {
        id: target
        objectName: "dropTarget"
        anchors.fill: parent
        keys: ["appointment"]
        onEntered: root.hovering = true
        onExited: root.hovering = false
        onDropped: drop => {
            root.hovering = false
            drop.accept(Qt.MoveAction)
            const tile = drop.source
            const id = tile && tile.model ? tile.model.appointmentId : undefined
            if (typeof root.dropAction === "function" && id !== undefined && id !== null) root.dropAction(id)
        }
    }

    Rectangle {
        id: face
        objectName: "dropZoneFace"
        width: parent.width
        height: parent.height
        y: root.shown ? 0 : -height
        color: root.active ? ThemeHelpers.withAlpha(root.activeColor, 230 / 255) : root.idleColor
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        Behavior on color { ColorAnimation { duration: 150 } }

        Row {
            anchors.centerIn: parent
            spacing: 8
            Icon {
                objectName: "dropZoneIcon"
                codePoint: root.active ? root.activeIcon : root.idleIcon
                size: 24
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            TextTitleMedium {
                objectName: "dropZoneLabel"
                text: root.label
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
