import QtQuick
import Halvex
import QtQuick.Controls.Basic

// The application tooltip around one child: shown on hover after `waitMs`, and on tap with
// tapToShow. The child takes the wrapper's size.
Item {
    id: root
    default property alias content: holder.data
    property string message: ""
    property string richMessage: ""
    property color backgroundColor: ThemeHelpers.primaryColor
    property bool light: false
    property var textStyle: null
    property int waitMs: 0
    property bool tapToShow: false
    // False suppresses the tooltip entirely.
    property bool tooltipVisible: true
    // Keeps the bubble open (style sheet, tests).
    property bool forceOpen: false

    // The wrapped view: the last child (derived wrappers put their own items first).
    readonly property Item child: holder.children.length > 0 ? holder.children[holder.children.length - 1] : null
    readonly property bool hovered: hover.hovered
    readonly property bool open: bubble.item ? bubble.item.visible : false
    readonly property bool bubbleWanted: tooltipVisible && (message !== "" || richMessage !== "") && (forceOpen || hoverOpen || tapOpen)
    readonly property var effectiveStyle: textStyle !== null ? textStyle
                                          : (light ? ThemeHelpers.bodyMediumOnPrimaryContainer : ThemeHelpers.bodyMedium)

    function openByTap() {
        if (!tooltipVisible) return
        tapOpen = true
        tapTimer.restart()
    }

    property bool tapOpen: false
    property bool hoverOpen: false

    implicitWidth: child ? child.implicitWidth : 0
    implicitHeight: child ? child.implicitHeight : 0

    Item {
        id: holder
        width: root.width
        height: root.height
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i) children[i].anchors.fill = holder
        }
    }

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered) {
                showTimer.restart()
            } else {
                showTimer.stop()
                root.hoverOpen = false
            }
        }
    }
    TapHandler {
        enabled: root.tapToShow
        onTapped: root.openByTap()
    }
    Timer {
        id: showTimer
        interval: Math.max(0, root.waitMs)
        onTriggered: root.hoverOpen = true
    }
    Timer {
        id: tapTimer
        interval: 1500
        onTriggered: root.tapOpen = false
    }

    // The bubble is made when it is first shown, and kept.
    Loader {
        id: bubble
        objectName: "tooltipBubble"
        active: root.bubbleWanted
        onLoaded: active = true
        sourceComponent: ToolTip {
            parent: root
            visible: root.bubbleWanted
            delay: 0
            timeout: -1
            x: Math.round((root.width - width) / 2)
            y: root.height + 6
            leftPadding: 16
            rightPadding: 16
            topPadding: 6
            bottomPadding: 8
            closePolicy: Popup.NoAutoClose
            contentItem: Text {
                text: root.richMessage !== "" ? root.richMessage : root.message
                textFormat: root.richMessage !== "" ? Text.StyledText : Text.PlainText
                font: root.effectiveStyle.font
                color: root.effectiveStyle.color
                wrapMode: Text.Wrap
                width: Math.min(implicitWidth, 360)
            }
            background: Rectangle {
                radius: 24
                color: root.backgroundColor
            }
        }
    }
}
