import QtQuick
import Halvex

// The bar of two drop targets over the planner's weeks while a confirmed slot is dragged:
// "Abbrechen" keeps the slot where it was, "Löschen" hands its range to onRemove. Outside a drag it
// is pushed up out of sight and lets the pointer through.
Item {
    id: root
    objectName: "finderDropZones"
    property var removeAction: null
    readonly property bool dragging: AppointmentTileValues.plannerSlotDragging
    readonly property alias cancelZone: cancelZone
    readonly property alias deleteZone: deleteZone

    height: 64
    clip: true
    enabled: dragging

    Row {
        id: zones
        width: root.width
        height: root.height
        y: root.dragging ? 0 : -root.height
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        FinderDropZone {
            id: cancelZone
            objectName: "finderDropZoneCancel"
            width: zones.width / 2
            label: "Abbrechen"
            icon: 0xE5C9
            color: ThemeHelpers.primaryColor
        }
        FinderDropZone {
            id: deleteZone
            objectName: "finderDropZoneDelete"
            width: zones.width / 2
            label: "Löschen"
            icon: 0xE872
            color: ThemeHelpers.error
            dropAction: range => { if (typeof root.removeAction === "function") root.removeAction(range) }
        }
    }
}
