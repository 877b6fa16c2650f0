import QtQuick
import Halvex

// A 1-pixel line across the width; with fade it is inset on both sides and fades out at both
// ends over 16 logical pixels.
Item {
    id: root
    required property color color
    property bool fade: false
    property real inset: 0

    readonly property real lineWidth: fade ? width - 2 * inset : width
    readonly property real fadeStop: lineWidth > 0 ? Math.min(0.5, Math.max(0, 16 / lineWidth)) : 0

    implicitHeight: 1
    implicitWidth: 100

    Rectangle {
        visible: !root.fade
        anchors.fill: parent
        color: root.color
    }
    Rectangle {
        visible: root.fade
        x: root.inset
        width: Math.max(0, root.lineWidth)
        height: 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: root.fadeStop; color: root.color }
            GradientStop { position: 1 - root.fadeStop; color: root.color }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
