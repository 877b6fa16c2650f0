import QtQuick
import Halvex

// A weekday title of the mini month calendar (0 Monday … 6 Sunday), upper-cased.
Item {
    id: root
    property int column: 0
    objectName: "dayTitleMini"
    implicitHeight: label.implicitHeight + 8
    TextBodySmall {
        id: label
        objectName: "dayTitleText"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        color: ThemeHelpers.onSecondary
        text: DateTimeFormatting.formattedShortWeekday(new Date(2024, 0, 1 + root.column)).toUpperCase()
    }
}
