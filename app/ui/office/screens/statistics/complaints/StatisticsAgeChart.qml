import QtQuick
import Halvex

// The age bars: rounded bars in the on-primary colour over horizontal grid lines at the axis step,
// the counts on the left, the labels below at the step the width allows; hovering a bar shows its
// label and count.
Item {
    id: root
    objectName: "statisticsAgeChart"
    property var chart: ({ bars: [], maxCount: 0, step: 1, barWidth: 18 })
    property StatisticsViewModel viewModel: null

    readonly property var bars: chart.bars || []
    readonly property int step: Math.max(1, chart.step || 1)
    // The axis ends at the first step at or above the highest count.
    readonly property int axisTop: Math.max(step, Math.ceil((chart.maxCount || 0) / step) * step)
    readonly property real plotLeft: 50
    readonly property real plotHeight: height - 22
    readonly property real slot: bars.length > 0 ? (width - plotLeft) / bars.length : 0
    readonly property int labelStep: viewModel ? viewModel.ageLabelStep(bars.length, width) : 1

    Repeater {
        model: Math.floor(root.axisTop / root.step) + 1
        Item {
            readonly property int value: index * root.step
            y: root.plotHeight - value / root.axisTop * root.plotHeight
            width: root.width
            Rectangle {
                x: root.plotLeft
                width: root.width - root.plotLeft
                height: 1
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.15)
            }
            TextBodySmall {
                objectName: "ageAxisLabel"
                width: root.plotLeft - 8
                y: -height / 2
                horizontalAlignment: Text.AlignRight
                text: String(parent.value)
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
            x: root.plotLeft + index * root.slot
            width: root.slot
            height: root.height
            Rectangle {
                objectName: "ageBar"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.chart.barWidth || 18
                height: bar.modelData.count / root.axisTop * root.plotHeight
                y: root.plotHeight - height
                radius: Math.min(6, width / 2)
                color: ThemeHelpers.onPrimary
                Behavior on height { NumberAnimation { duration: 150; easing.type: Easing.Linear } }
            }
            TextBodySmall {
                objectName: "ageBarLabel"
                visible: bar.index % root.labelStep === 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: root.plotHeight + 4
                text: bar.modelData.label
                color: ThemeHelpers.onPrimary
            }
            HoverHandler { id: hover }
            Rectangle {
                visible: hover.hovered
                z: 2
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(0, root.plotHeight - bar.modelData.count / root.axisTop * root.plotHeight - height - 6)
                width: Math.min(120, tip.implicitWidth + 16)
                height: tip.implicitHeight + 8
                radius: 6
                color: ThemeHelpers.secondaryColor
                TextBodySmall {
                    id: tip
                    anchors.centerIn: parent
                    text: bar.modelData.label + ": " + bar.modelData.count
                    color: ThemeHelpers.onPrimary
                }
            }
        }
    }
}
