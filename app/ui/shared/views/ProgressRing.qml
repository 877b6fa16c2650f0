import QtQuick
import QtQuick.Shapes
import Halvex

// The circular progress indicator of busy states: an arc that turns and grows and shrinks as it turns.
Item {
    id: ring
    objectName: "progressRing"
    property color color: ThemeHelpers.primaryColor
    property real strokeWidth: Math.max(2, Math.round(Math.min(width, height) / 10))
    property bool running: visible
    // The arc's length in degrees, between 20 and 270.
    property real sweep: 20

    implicitWidth: 40
    implicitHeight: 40

    Shape {
        id: shape
        anchors.fill: parent
        // Smooth edges: the software renderer draws the path antialiased, the others through a multisampled layer.
        antialiasing: true
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.samples: 4
        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: Math.max(1, (Math.min(ring.width, ring.height) - ring.strokeWidth) / 2)
                radiusY: radiusX
                startAngle: -90
                sweepAngle: ring.sweep
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1300
            loops: Animation.Infinite
            running: ring.running
        }
    }
    SequentialAnimation on sweep {
        loops: Animation.Infinite
        running: ring.running
        NumberAnimation { from: 20; to: 270; duration: 700; easing.type: Easing.InOutCubic }
        NumberAnimation { from: 270; to: 20; duration: 700; easing.type: Easing.InOutCubic }
    }
}
