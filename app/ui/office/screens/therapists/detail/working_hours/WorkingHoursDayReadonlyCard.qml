import QtQuick
import Halvex

// One weekday of the working-hours section: its name with the day's hours, a pill per range; a free day
// reads "frei" and looks faded.
Section {
    id: root
    objectName: "workingHoursDayReadonlyCard"

    property string dayName: ""
    // Range texts in order ("08:00 – 12:00").
    property var ranges: []
    property string hoursLabel: ""
    readonly property bool free: ranges.length === 0

    cornerSize: 2
    padding: 12
    alpha: free ? 80 : -1

    Column {
        id: body
        width: parent.width
        spacing: 6
        // The name and the hours on one line; where both do not fit, the hours go below the name.
        Item {
            id: titleLine
            readonly property bool stacked: !root.free && dayText.implicitWidth + 8 + hours.implicitWidth > width
            width: parent.width
            height: stacked ? dayText.implicitHeight + hours.implicitHeight : dayText.implicitHeight
            TextTitleSmall {
                id: dayText
                objectName: "readonlyDayName"
                width: parent.width - (hours.visible && !titleLine.stacked ? hours.implicitWidth + 8 : 0)
                text: root.dayName
                color: root.foreground
                opacity: root.free ? 0.55 : 1
                maxLines: 1
                wrapMode: Text.NoWrap
            }
            TextBodySmall {
                id: hours
                objectName: "readonlyDayHours"
                visible: !root.free
                anchors.right: titleLine.stacked ? undefined : parent.right
                y: titleLine.stacked ? dayText.implicitHeight : (dayText.implicitHeight - implicitHeight) / 2
                text: root.hoursLabel
                color: root.foreground
                opacity: 0.7
            }
        }
        Repeater {
            model: root.ranges
            Rectangle {
                required property var modelData
                objectName: "readonlyRangePill"
                width: Math.min(parent.width, pillRow.implicitWidth + 16)
                height: Math.max(28, pillRow.implicitHeight + 8)
                radius: 14
                color: ThemeHelpers.withAlpha(root.foreground, 0.12)
                Row {
                    id: pillRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    // A narrow card leaves the clock out to keep the times whole.
                    Icon {
                        visible: body.width >= 110
                        codePoint: Icons.Schedule
                        size: 16
                        color: root.foreground
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    TextBodySmall {
                        objectName: "readonlyRangeText"
                        // On a narrow card the end goes to a second line.
                        width: Math.min(implicitWidth, body.width - (body.width >= 110 ? 36 : 16))
                        wrapMode: Text.WordWrap
                        maxLines: 2
                        text: modelData
                        color: root.foreground
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
        TextBodyMedium {
            objectName: "readonlyDayFree"
            visible: root.free
            text: "frei"
            font.italic: true
            color: root.foreground
            opacity: 0.55
        }
    }
}
