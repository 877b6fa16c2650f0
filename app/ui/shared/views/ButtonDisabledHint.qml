import QtQuick
import Halvex

// Shows a disabled button with the reason: the button at opacity 0.45, no pointer event reaches
// it, and the hint in a tooltip on hover or tap. With active false the button is shown as it is.
// The child takes the wrapper's size. The pointer guard exists only while active, the tooltip only
// from its first showing on.
Item {
    id: root
    default property alias content: holder.data
    property string hint: ""
    property bool active: true

    readonly property string message: hint
    readonly property color backgroundColor: ThemeHelpers.secondaryColor
    readonly property bool light: false
    readonly property bool tooltipVisible: active && hint !== ""
    // The wrapped view: the last child.
    readonly property Item child: holder.children.length > 0 ? holder.children[holder.children.length - 1] : null
    readonly property bool hovered: guard.item ? guard.item.containsMouse : false
    readonly property bool open: bubble.item ? bubble.item.open : false

    property bool tapOpen: false
    readonly property bool bubbleWanted: tooltipVisible && (hovered || tapOpen)

    function openByTap() {
        if (!tooltipVisible) return
        tapOpen = true
        tapTimer.restart()
    }

    implicitWidth: child ? child.implicitWidth : 0
    implicitHeight: child ? child.implicitHeight : 0

    onChildChanged: applyLook()
    onActiveChanged: applyLook()
    function applyLook() {
        if (child) child.opacity = active ? 0.45 : 1
    }

    Item {
        id: holder
        width: root.width
        height: root.height
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i) children[i].anchors.fill = holder
        }
    }

    Loader {
        id: guard
        width: root.width
        height: root.height
        z: 1
        active: root.active
        sourceComponent: MouseArea {
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            cursorShape: Qt.ArrowCursor
            onClicked: root.openByTap()
        }
    }
    Timer {
        id: tapTimer
        interval: 1500
        onTriggered: root.tapOpen = false
    }

    // Made when it is first shown, and kept.
    Loader {
        id: bubble
        width: root.width
        height: root.height
        active: root.bubbleWanted
        onLoaded: active = true
        sourceComponent: TooltipDefault {
            message: root.hint
            backgroundColor: root.backgroundColor
            forceOpen: root.bubbleWanted
            tooltipVisible: root.tooltipVisible
        }
    }
}
