import QtQuick
import Halvex

// A 24 px status circle: a spinner while busy, else the icon. Without a background colour it darkens
// under the pointer. A tap calls the tap action, when there is one.
Item {
    id: root
    objectName: "statusCircle"
    property int icon: 0
    property color iconColor: "white"
    property bool hasBackground: false
    property color backgroundColor: "transparent"
    property var tapAction: null
    property bool busy: false
    readonly property bool hovered: hover.hovered

    width: 24
    height: 24
    implicitWidth: 24
    implicitHeight: 24

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.hasBackground ? root.backgroundColor : Qt.rgba(0, 0, 0, (root.hovered ? 75 : 30) / 255)
    }
    ProgressRing {
        objectName: "statusSpinner"
        visible: root.busy
        anchors.centerIn: parent
        width: 14
        height: 14
        strokeWidth: 2
        color: "white"
    }
    Icon {
        objectName: "statusIcon"
        visible: !root.busy && root.icon > 0
        anchors.centerIn: parent
        codePoint: root.icon
        size: 14
        color: root.iconColor
    }
    HoverHandler {
        id: hover
        cursorShape: root.tapAction ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    MouseArea {
        anchors.fill: parent
        enabled: !!root.tapAction
        onClicked: if (root.tapAction) root.tapAction()
    }
}
