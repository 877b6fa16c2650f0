import QtQuick
import Halvex

// The busy hours of the week: a column per weekday (Monday first), a line per hour, each cell filled in
// the foreground colour by its booked minutes; hovering a cell tells its appointments and minutes.
Column {
    id: root
    objectName: "peakHoursHeatmap"
    property var heatmap: ({ dayLabels: [], rows: [] })
    readonly property var dayLabels: heatmap.dayLabels || []
    readonly property real cellWidth: dayLabels.length > 0 ? (width - 44) / dayLabels.length : 0
    spacing: 4

    Row {
        Item { width: 44; height: 20 }
        Repeater {
            model: root.dayLabels
            TextBodySmall {
                required property string modelData
                width: root.cellWidth
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                color: ThemeHelpers.onPrimary
            }
        }
    }
    Repeater {
        model: root.heatmap.rows || []
        Row {
            id: line
            required property var modelData
            TextBodySmall {
                objectName: "peakHoursLabel"
                width: 44
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: line.modelData.label
                color: ThemeHelpers.onPrimary
            }
            Repeater {
                model: line.modelData.cells
                TooltipDefault {
                    id: cell
                    required property var modelData
                    width: root.cellWidth
                    height: 22
                    message: modelData.tooltip
                    Rectangle {
                        objectName: "peakHoursCell"
                        readonly property string tooltip: cell.modelData.tooltip
                        x: 2
                        width: cell.width - 4
                        height: 22
                        radius: 5
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, cell.modelData.opacity)
                    }
                }
            }
        }
    }
}
