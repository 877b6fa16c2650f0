import QtQuick
import Halvex

// Haptic feedback while the content is held or dragged on a touch screen. The pointer events are
// watched, not consumed; the content calls dragStarted() when its drag begins.
Item {
    id: root
    default property alias content: holder.data
    property alias holdDelayMs: tracker.holdDelayMs

    function dragStarted() { tracker.dragStarted() }

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    DragHoldHapticsTracker { id: tracker }
    Item {
        id: holder
        anchors.fill: parent
    }
    PointHandler {
        id: point
        onActiveChanged: {
            if (active)
                tracker.pointerDown(point.point.device.type === PointerDevice.TouchScreen, point.point.position)
            else
                tracker.pointerUp()
        }
        onPointChanged: if (active) tracker.pointerMove(point.point.position)
    }
}
