import QtQuick
import Halvex

// One day of the mini month calendar: a circle (primary for today), half alpha outside the shown
// month, a ring on the selected date; a tap jumps to the day.
Item {
    id: root
    property date date
    property bool isInMonth: true
    property bool isToday: false
    property var selectedDate: undefined
    // function(date)
    property var jumpAction: null
    readonly property real alpha: isInMonth ? 1 : 128 / 255
    readonly property bool selected: !!selectedDate && selectedDate.getFullYear() === date.getFullYear()
                                     && selectedDate.getMonth() === date.getMonth()
                                     && selectedDate.getDate() === date.getDate()

    objectName: "dayCircleMini"
    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        id: circle
        objectName: "dayCircle"
        width: 40
        height: 40
        radius: 20
        anchors.centerIn: parent
        color: ThemeHelpers.withAlpha(root.isToday ? ThemeHelpers.primaryColor : ThemeHelpers.secondaryColor, root.alpha)
        border.width: root.selected ? 1.5 : 0
        border.color: ThemeHelpers.withAlpha(ThemeHelpers.onSecondary, root.alpha)
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.width { NumberAnimation { duration: 200 } }
        ThemedText {
            objectName: "dayNumber"
            anchors.centerIn: parent
            textStyle: ThemeHelpers.titleSmall
            color: ThemeHelpers.withAlpha(ThemeHelpers.onSecondary, root.alpha)
            text: String(root.date.getDate())
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: if (typeof root.jumpAction === "function") root.jumpAction(root.date)
        }
    }
}
