import QtQuick
import Halvex

// New patients per month: a 16-wide rounded bar per month over grid lines at the axis step, the counts
// in a 34-wide margin on the left, the month labels below at the step the width allows; hovering a bar
// tells its month and count.
Item {
    id: root
    objectName: "newPatientsChart"
    property var chart: ({ bars: [], maxCount: 0, step: 1 })
    property StatisticsViewModel viewModel: null

    readonly property var bars: chart.bars || []
    readonly property int step: Math.max(1, chart.step || 1)
    readonly property int axisTop: Math.max(step, Math.ceil((chart.maxCount || 0) / step) * step)
    readonly property real plotLeft: 34
    readonly property real plotHeight: height - 28
    readonly property real slot: bars.length > 0 ? (width - plotLeft) / bars.length : 0
    readonly property int labelStep: viewModel ? viewModel.newPatientsLabelStep(bars.length, width) : 1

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
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.1)
            }
            TextBodySmall {
                objectName: "newPatientsAxisLabel"
                width: root.plotLeft - 6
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
                objectName: "newPatientsBar"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 16
                height: bar.modelData.count / root.axisTop * root.plotHeight
                y: root.plotHeight - height
                radius: Math.min(6, height / 2)
                color: ThemeHelpers.onPrimary
                Behavior on height { NumberAnimation { duration: 150; easing.type: Easing.Linear } }
            }
            TextBodySmall {
                objectName: "newPatientsBarLabel"
                visible: bar.index % root.labelStep === 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: root.plotHeight + 6
                text: bar.modelData.label
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
            }
            HoverHandler { id: hover }
            Rectangle {
                visible: hover.hovered
                z: 2
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(0, root.plotHeight - bar.modelData.count / root.axisTop * root.plotHeight - height - 6)
                width: tip.implicitWidth + 16
                height: tip.implicitHeight + 8
                radius: 6
                color: ThemeHelpers.secondaryColor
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
