import QtQuick
import Halvex

// One option of a single or multiple choice as a full-width tile with a round marker; the caller
// keeps the choice and passes `selected`.
Rectangle {
    id: root
    objectName: "choiceCheckTile"

    property string title: ""
    property bool selected: false
    // function().
    property var tapAction: null

    implicitWidth: 320
    implicitHeight: Math.max(22, titleText.implicitHeight) + 28
    radius: 16
    color: selected ? ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.1) : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.55)
    border.width: selected ? 2 : 1.5
    border.color: selected ? ThemeHelpers.primaryColor : ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.22)
    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 140 } }

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: tapMouse.pressed ? ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.12) : "transparent"
    }
    TextBodyLarge {
        id: titleText
        objectName: "tileTitle"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: marker.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        fontWeight: root.selected ? 600 : 500
        color: ThemeHelpers.onPrimaryContainer
    }
    Rectangle {
        id: marker
        objectName: "tileMarker"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        radius: 11
        color: root.selected ? ThemeHelpers.primaryColor : "transparent"
        border.width: 2
        border.color: root.selected ? ThemeHelpers.primaryColor : ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.3)
        Behavior on color { ColorAnimation { duration: 140 } }
        Behavior on border.color { ColorAnimation { duration: 140 } }
        Icon {
            anchors.centerIn: parent
            visible: root.selected
            codePoint: FormIcons.Check
            size: 15
            color: ThemeHelpers.onPrimary
        }
    }
    MouseArea {
        id: tapMouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (typeof root.tapAction === "function") root.tapAction()
    }
}
