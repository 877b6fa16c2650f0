import QtQuick
import Halvex

// A navigation rail with the help button in its AI-help hint, beside a calendar-like canvas.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    Rectangle {
        id: rail
        width: 72
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: ThemeHelpers.primaryColor
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            spacing: 20
            Repeater {
                model: [0xE878, 0xE7FD, 0xEA15, 0xE158]
                Icon { required property int modelData; codePoint: modelData; color: ThemeHelpers.onPrimary }
            }
        }
        RailHelpButton {
            objectName: "railHelp"
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
        }
    }
    TextTitleLarge { x: 100; y: 24; text: "Kalender" }
}
