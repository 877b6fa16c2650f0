import QtQuick
import Halvex

// A 40 × 40 decision target with its icon at 20 px; hovering tints it with its colour.
Item {
    id: root
    property int icon: 0
    property var pressAction: null
    property color color: ThemeHelpers.onPrimary

    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: mouse.containsMouse || mouse.pressed ? ThemeHelpers.withAlpha(root.color, 0.15) : "transparent"
        border.width: 1
        border.color: ThemeHelpers.withAlpha(root.color, 0.35)
    }
    Icon {
        anchors.centerIn: parent
        codePoint: root.icon
        size: 20
        color: root.color
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (typeof root.pressAction === "function") root.pressAction()
    }
}
