import QtQuick
import Halvex

// A linear progress bar: the share `value` (0…1) filled, or, while indeterminate, a running segment.
Rectangle {
    id: root
    property real value: 0
    property bool indeterminate: false
    property color barColor: ThemeHelpers.onPrimary
    property color trackColor: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.24)

    implicitHeight: 4
    implicitWidth: 200
    radius: height / 2
    clip: true
    color: trackColor

    Rectangle {
        visible: !root.indeterminate
        width: parent.width * Math.max(0, Math.min(1, root.value))
        height: parent.height
        radius: root.radius
        color: root.barColor
    }

    Rectangle {
        id: segment
        visible: root.indeterminate
        width: parent.width * 0.4
        height: parent.height
        radius: root.radius
        color: root.barColor
        NumberAnimation on x {
            running: root.indeterminate && root.visible
            from: -segment.width
            to: root.width
            duration: 1400
            loops: Animation.Infinite
            easing.type: Easing.InOutQuad
        }
    }
}
