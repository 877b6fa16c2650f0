import QtQuick
import Halvex

// Rebuilds its content every second while a wait runs: the content binds to remainingMs or
// remainingSeconds. An invalid endTime means no wait (zero left).
Item {
    id: root
    default property alias content: holder.data
    property alias endTime: timer.endTime
    readonly property alias remainingMs: timer.remainingMs
    readonly property alias remainingSeconds: timer.remainingSeconds
    readonly property alias running: timer.running

    implicitWidth: holder.children.length > 0 ? holder.children[0].implicitWidth : 0
    implicitHeight: holder.children.length > 0 ? holder.children[0].implicitHeight : 0

    CooldownTimer { id: timer }
    Item {
        id: holder
        anchors.fill: parent
    }
}
