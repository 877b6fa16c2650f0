import QtQuick
import Halvex

// A switch: the thumb in the primary colour (onDark: the light one) in every state, the track in
// the thumb colour at alpha 100 of 255 without outline. Without changedAction it is disabled.
Item {
    id: root
    objectName: "switchDefault"
    property bool value: false
    // function(bool).
    property var changedAction: null
    property bool onDark: false

    readonly property bool interactive: typeof changedAction === "function"
    readonly property color thumbColor: onDark ? ThemeHelpers.onPrimary : ThemeHelpers.primaryColor
    readonly property alias track: track
    readonly property alias thumb: thumb

    function toggle() {
        if (interactive) changedAction(!value)
    }

    activeFocusOnTab: interactive
    implicitWidth: 52
    implicitHeight: 32
    opacity: interactive ? 1 : 0.38

    Rectangle {
        id: track
        objectName: "switchTrack"
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(root.thumbColor.r, root.thumbColor.g, root.thumbColor.b, 100 / 255)
        border.width: root.activeFocus ? 2 : 0
        border.color: ThemeHelpers.withAlpha(root.thumbColor, 0.6)
    }
    Rectangle {
        id: thumb
        objectName: "switchThumb"
        readonly property real size: root.value ? 24 : 16
        width: size
        height: size
        radius: size / 2
        color: root.thumbColor
        anchors.verticalCenter: parent.verticalCenter
        x: root.value ? root.width - size - 4 : 8
        Behavior on x { NumberAnimation { duration: 120 } }
        Behavior on width { NumberAnimation { duration: 120 } }
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.interactive
        cursorShape: root.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.toggle()
    }
    Keys.onSpacePressed: root.toggle()
}
