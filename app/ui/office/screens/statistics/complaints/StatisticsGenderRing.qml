import QtQuick
import QtQuick.Shapes
import Halvex

// A ring of sections by value: hole of radius 90, sections 86 thick and 4 apart, each titled on it.
Item {
    id: root
    objectName: "statisticsGenderRing"
    property var sections: []

    readonly property real total: sections.reduce((sum, s) => sum + s.value, 0)
    readonly property real inner: 90
    readonly property real thickness: 86
    readonly property real radius: inner + thickness / 2
    // The gap of 4 between sections as an angle on the ring's middle line.
    readonly property real gapDegrees: sections.length > 1 ? 4 / radius * 180 / Math.PI : 0

    function startOf(i) {
        let sum = 0
        for (let k = 0; k < i; ++k) sum += sections[k].value
        return total > 0 ? sum / total * 360 - 90 : -90
    }
    function sweepOf(i) { return total > 0 ? sections[i].value / total * 360 : 0 }

    Repeater {
        model: root.sections
        Item {
            id: slice
            required property var modelData
            required property int index
            anchors.fill: parent
            readonly property real start: root.startOf(index) + root.gapDegrees / 2
            readonly property real sweep: Math.max(0.01, root.sweepOf(index) - root.gapDegrees)
            Shape {
                anchors.fill: parent
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: slice.modelData.color
                    strokeWidth: root.thickness
                    capStyle: ShapePath.FlatCap
                    PathAngleArc {
                        centerX: root.width / 2
                        centerY: root.height / 2
                        radiusX: root.radius
                        radiusY: root.radius
                        startAngle: slice.start
                        sweepAngle: slice.sweep
                    }
                }
            }
            TextBodyMedium {
                objectName: "genderSectionTitle"
                readonly property real mid: (slice.start + slice.sweep / 2) * Math.PI / 180
                x: root.width / 2 + Math.cos(mid) * root.radius - width / 2
                y: root.height / 2 + Math.sin(mid) * root.radius - height / 2
                text: slice.modelData.title
                color: ThemeHelpers.onPrimary
            }
        }
    }
}
