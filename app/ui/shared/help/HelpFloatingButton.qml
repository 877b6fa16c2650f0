import QtQuick
import Halvex

// The round help button for screens without a bottom bar, 12 px from the left and the bottom of
// its parent. Its background is also the chat's background, its foreground the chat's accent.
Item {
    id: root
    objectName: "helpFloatingButton"
    property color backgroundColor: "transparent"
    property color foregroundColor: "transparent"
    readonly property color fill: backgroundColor.a > 0 ? backgroundColor : ThemeHelpers.primaryColor

    anchors { left: parent ? parent.left : undefined; bottom: parent ? parent.bottom : undefined; leftMargin: 12; bottomMargin: 12 }
    width: 40
    height: 40

    function press() {
        HelpChat.open(root, false, backgroundColor.a > 0 ? backgroundColor : undefined,
                      foregroundColor.a > 0 ? foregroundColor : undefined)
    }

    TooltipDefault {
        anchors.fill: parent
        message: "KI-Hilfe"
        backgroundColor: root.fill
        Rectangle {
            radius: 20
            color: root.fill
            Icon {
                anchors.centerIn: parent
                codePoint: 0xE887
                color: ThemeHelpers.onPrimary
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.press()
            }
        }
    }
}
