import QtQuick
import Halvex

// Bars ({label, value, tooltip, color}) over horizontal grid lines at the given axis labels ({value,
// label}) up to top: the axis in a margin on the left, each bar's label 6 below the axis; hovering a bar
// shows its tooltip. Heights change linearly over 150 ms.
Item {
    id: root
    objectName: "financeBarChart"
    property var bars: []
    property var axisLabels: []
    property real axisTop: 1
    property real axisWidth: 52
    property real barWidth: 16
    // Only every labelStep-th bar is labelled.
    property int labelStep: 1
    property color barColor: ThemeHelpers.onPrimary
    property color tooltipColor: ThemeHelpers.primaryColor

    readonly property real plotHeight: height - 28
    readonly property real slot: bars.length > 0 ? (width - axisWidth) / bars.length : 0

    Repeater {
        model: root.axisLabels
        Item {
            required property var modelData
            y: root.plotHeight - modelData.value / Math.max(1e-9, root.axisTop) * root.plotHeight
            width: root.width
            Rectangle {
                x: root.axisWidth
                width: root.width - root.axisWidth
                height: 1
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.1)
            }
            TextBodySmall {
                objectName: "financeAxisLabel"
                x: root.axisWidth - 6 - implicitWidth
                y: -height / 2
                wrapMode: Text.NoWrap
                text: parent.modelData.label
                color: ThemeHelpers.onPrimary
            }
        }
    }

    Repeater {
        model: root.bars
        Item {
            id: bar
            required property var modelData
            required property int index
            x: root.axisWidth + bar.index * root.slot
            width: root.slot
            height: root.height
            readonly property real barHeight: modelData.value / Math.max(1e-9, root.axisTop) * root.plotHeight
            Rectangle {
                objectName: "financeBar"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.barWidth
                height: bar.barHeight
                y: root.plotHeight - height
                radius: Math.min(6, height / 2)
                color: bar.modelData.color || root.barColor
                Behavior on height { NumberAnimation { duration: 150; easing.type: Easing.Linear } }
            }
            Text {
                objectName: "financeBarLabel"
                visible: bar.index % Math.max(1, root.labelStep) === 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: root.plotHeight + 6
                text: bar.modelData.label
                font.pixelSize: 11
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
            }
            HoverHandler { id: hover }
            Rectangle {
                visible: hover.hovered
                z: 2
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(0, root.plotHeight - bar.barHeight - height - 6)
                width: tip.implicitWidth + 16
                height: tip.implicitHeight + 8
                radius: 6
                color: root.tooltipColor
                TextBodySmall {
                    id: tip
                    anchors.centerIn: parent
                    text: bar.modelData.tooltip
                    color: ThemeHelpers.onPrimary
                }
            }
        }
    }
}
