import QtQuick
import QtQuick.Shapes
import Halvex

// A pie of sections ({value, color, radius}) around an empty centre, 4 apart, in a square of pieSize,
// with its legend rows ({color, text, trailing}) beside it, or below it with legendBelow.
Item {
    id: root
    objectName: "pieWithLegend"
    property var pieSections: []
    property var legendRows: []
    property real pieSize: 240
    property real centerRadius: 56
    property bool legendBelow: false

    readonly property real total: pieSections.reduce((sum, s) => sum + s.value, 0)
    // The sections grow in over 150 ms.
    property real progress: 1
    onPieSectionsChanged: { progress = 0; grow.restart() }
    NumberAnimation { id: grow; target: root; property: "progress"; to: 1; duration: 150 }

    implicitHeight: legendBelow ? pieSize + 16 + legend.implicitHeight : Math.max(pieSize, legend.implicitHeight)

    Item {
        id: pie
        objectName: "pieChart"
        width: root.pieSize
        height: root.pieSize
        x: root.legendBelow ? (root.width - width) / 2 : (root.width - width - 24 - legend.width) / 2
        y: root.legendBelow ? 0 : (root.height - height) / 2
        Repeater {
            model: root.pieSections
            Shape {
                id: slice
                required property var modelData
                required property int index
                anchors.fill: parent
                readonly property real ringRadius: root.centerRadius + modelData.radius / 2
                readonly property real gap: root.pieSections.length > 1 ? 4 / ringRadius * 180 / Math.PI : 0
                readonly property real start: {
                    let sum = 0
                    for (let k = 0; k < index && k < root.pieSections.length; ++k) sum += root.pieSections[k].value
                    return root.total > 0 ? sum / root.total * 360 * root.progress - 90 : -90
                }
                readonly property real sweep: root.total > 0 ? modelData.value / root.total * 360 * root.progress : 0
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: slice.modelData.color
                    strokeWidth: slice.modelData.radius
                    capStyle: ShapePath.FlatCap
                    PathAngleArc {
                        centerX: root.pieSize / 2
                        centerY: root.pieSize / 2
                        radiusX: slice.ringRadius
                        radiusY: slice.ringRadius
                        startAngle: slice.start + slice.gap / 2
                        sweepAngle: Math.max(0.01, slice.sweep - slice.gap)
                    }
                }
            }
        }
    }
    Column {
        id: legend
        objectName: "pieLegend"
        spacing: 8
        width: root.legendBelow ? root.width : Math.max(0, Math.min(root.width - root.pieSize - 24, implicitLegendWidth))
        readonly property real implicitLegendWidth: {
            let w = 0
            for (let i = 0; i < children.length; ++i) w = Math.max(w, children[i].implicitWidth || 0)
            return root.legendRows.some(r => r.trailing) ? root.width - root.pieSize - 24 : w
        }
        x: root.legendBelow ? 0 : pie.x + root.pieSize + 24
        y: root.legendBelow ? root.pieSize + 16 : (root.height - implicitHeight) / 2
        Repeater {
            model: root.legendRows
            PieLegendRow {
                required property var modelData
                width: modelData.trailing ? legend.width : Math.min(implicitWidth, legend.width)
                dotColor: modelData.color
                label: modelData.text
                trailing: modelData.trailing || ""
            }
        }
    }
}
