import QtQuick
import Halvex

// One target of the drop-zone bar: black while idle, its colour while a dragged slot hovers over it;
// a drop hands the slot's range {start, end} to onDrop.
Item {
    id: zone
    objectName: "finderDropZone"
    property string label: ""
    property int icon: 0
    property int activeIcon: icon
    property color color: ThemeHelpers.primaryColor
    property var dropAction: null
    property bool _hovering: false
    readonly property bool active: _hovering || area.containsDrag

    height: 64

    Rectangle {
        objectName: "finderDropZoneFill"
        anchors.fill: parent
        color: zone.active ? Qt.rgba(zone.color.r, zone.color.g, zone.color.b, 230 / 255) : Qt.rgba(0, 0, 0, 175 / 255)
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    Row {
        anchors.centerIn: parent
        spacing: 8
        Item {
            width: 22
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                anchors.centerIn: parent
                codePoint: zone.icon
                size: 22
                color: "white"
                opacity: zone.active ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: 150 } }
            }
            Icon {
                anchors.centerIn: parent
                codePoint: zone.activeIcon
                size: 22
                color: "white"
                opacity: zone.active ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150 } }
            }
        }
        Text {
            objectName: "finderDropZoneLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: zone.label
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            font.letterSpacing: 0.2
        }
    }
    DropArea {
        id: area
        objectName: "finderDropZoneArea"
        anchors.fill: parent
        keys: ["plannerSlot"]
        onEntered: zone._hovering = true
        onPositionChanged: zone._hovering = true
        onExited: zone._hovering = false
        onDropped: drop => {
            zone._hovering = false
            drop.accept(Qt.MoveAction)
            const range = drop.source && drop.source.range ? drop.source.range : null
            if (range && typeof zone.dropAction === "function") zone.dropAction(range)
        }
    }
}
