import QtQuick
import Halvex

// The rail's "Sperren" tile: a tap runs the action the rail gives.
Rectangle {
    id: root
    objectName: "lockRailButton"
    property var action: null
    signal tapped()

    implicitWidth: 80
    implicitHeight: column.implicitHeight + 32
    width: implicitWidth
    height: implicitHeight
    radius: 24
    color: Qt.rgba(0, 0, 0, 0.12)
    border.width: 1
    border.color: Qt.rgba(ThemeHelpers.onPrimary.r, ThemeHelpers.onPrimary.g, ThemeHelpers.onPrimary.b, 0.22)

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 16
        spacing: 4
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: 0xE899
            size: 26
            color: ThemeHelpers.onPrimary
        }
        TextBodySmall {
            width: parent.width
            text: "Sperren"
            horizontalAlignment: Text.AlignHCenter
            fontWeight: 600
            color: ThemeHelpers.onPrimary
        }
    }

    TapHandler {
        onTapped: {
            root.tapped()
            if (typeof root.action === "function") root.action()
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
