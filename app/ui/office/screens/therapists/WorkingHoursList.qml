import QtQuick
import Halvex

// The working hours of one week, a line per day: the weekday name in a column 90 wide, then the day's
// ranges on one line (the lines come from the view model's card values: [{day, text}]).
Column {
    id: root
    objectName: "workingHoursList"
    property var lines: []
    property color textColor: ThemeHelpers.onPrimary

    spacing: 2
    Repeater {
        model: root.lines
        Row {
            required property var modelData
            objectName: "workingHoursLine"
            width: root.width
            TextBodyMedium {
                objectName: "workingHoursDay"
                width: 90
                text: modelData.day
                color: root.textColor
                maxLines: 1
                wrapMode: Text.NoWrap
            }
            TextBodyMedium {
                objectName: "workingHoursRanges"
                width: Math.max(0, root.width - 90)
                text: modelData.text
                color: root.textColor
                maxLines: 1
                wrapMode: Text.NoWrap
            }
        }
    }
}
