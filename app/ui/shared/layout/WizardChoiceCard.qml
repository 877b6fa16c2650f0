import QtQuick
import Halvex

// A selectable card of a wizard: icon tile, title and description, and a tick circle; the caller owns
// the selection. A tap anywhere calls the tap action.
Item {
    id: root
    property int icon: 0
    property string title: ""
    property string description: ""
    property bool selected: false
    property var tapAction: null
    readonly property color onPc: ThemeHelpers.onPrimaryContainer

    width: parent ? parent.width : implicitWidth
    implicitHeight: row.height + 32

    Rectangle {
        objectName: "choiceCardSurface"
        anchors.fill: parent
        radius: 16
        color: root.selected ? ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.10) : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.55)
        Behavior on color { ColorAnimation { duration: 200 } }
        border.width: root.selected ? 2 : 1.5
        border.color: root.selected ? ThemeHelpers.primaryColor : ThemeHelpers.withAlpha(root.onPc, 0.22)
        Behavior on border.width { NumberAnimation { duration: 140 } }
        Behavior on border.color { ColorAnimation { duration: 140 } }
    }
    Row {
        id: row
        x: 16
        y: 16
        width: root.width - 32
        spacing: 0
        Rectangle {
            objectName: "choiceCardIconTile"
            width: 44
            height: 44
            radius: 13
            color: root.selected ? ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.16) : ThemeHelpers.withAlpha(root.onPc, 0.07)
            Behavior on color { ColorAnimation { duration: 140 } }
            VamorIcon {
                anchors.centerIn: parent
                codePoint: root.icon
                size: 23
                color: root.selected ? ThemeHelpers.primaryColor : ThemeHelpers.withAlpha(root.onPc, 0.8)
            }
        }
        Item { width: 14; height: 1 }
        Column {
            width: row.width - 44 - 14 - 10 - 22
            spacing: 3
            TextTitleSmall { width: parent.width; text: root.title; fontWeight: Font.DemiBold; color: root.onPc }
            TextBodySmall {
                width: parent.width
                text: root.description
                color: ThemeHelpers.withAlpha(root.onPc, 0.66)
                lineHeight: 1.35
            }
        }
        Item { width: 10; height: 1 }
        Rectangle {
            objectName: "choiceCardTick"
            width: 22
            height: 22
            radius: 11
            color: root.selected ? ThemeHelpers.primaryColor : "transparent"
            border.width: 2
            border.color: root.selected ? ThemeHelpers.primaryColor : ThemeHelpers.withAlpha(root.onPc, 0.3)
            Behavior on color { ColorAnimation { duration: 140 } }
            Behavior on border.color { ColorAnimation { duration: 140 } }
            VamorIcon {
                anchors.centerIn: parent
                visible: root.selected
                codePoint: Icons.Check
                size: 15
                color: ThemeHelpers.onPrimary
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (root.tapAction) root.tapAction()
    }
}
