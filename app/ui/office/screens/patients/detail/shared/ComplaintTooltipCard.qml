import QtQuick
import Halvex

// The complaints under the pointer on the body map, one summary line each, on a red card.
Item {
    id: root
    objectName: "complaintTooltipCard"
    property var lines: []

    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 20
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        // The soft shadow: black at 26 %, 2 px down.
        x: 0
        y: 2
        width: parent.width
        height: parent.height
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.26 / 3)
        Rectangle { anchors.fill: parent; anchors.margins: -2; radius: 18; color: Qt.rgba(0, 0, 0, 0.26 / 3) }
        Rectangle { anchors.fill: parent; anchors.margins: -4; radius: 20; color: Qt.rgba(0, 0, 0, 0.26 / 6) }
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "#C34A36"
    }
    Column {
        id: column
        x: 16
        y: 10
        spacing: 2
        Repeater {
            model: root.lines
            Text {
                objectName: "complaintTooltipLine"
                text: modelData
                color: ThemeHelpers.onPrimary
                font: ThemeHelpers.font("Roboto", 400, 13)
            }
        }
    }
}
