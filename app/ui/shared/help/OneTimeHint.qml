import QtQuick
import Halvex

// A speech bubble that points at its child once per person: it shows only while no other hint is
// shown, the device is not locked, no load runs, nothing covers its page and the gate is open.
// Dismissing (a tap on the dimmed layer, which over the navigation goes on to it, or "Verstanden") does
// not mark it seen.
Item {
    id: root
    property string hintId: ""
    property string title: ""
    property string text: ""
    property int icon: 0xE65F
    // 0 right, 1 left, 2 below, 3 above, 4 centre of the target.
    property int side: 0
    property bool hintEnabled: true
    property bool markSeenWhenShown: true
    property var dismissedAction: null
    default property alias content: holder.data

    readonly property bool shown: bubbleLayer !== null
    property Item bubbleLayer: null
    property int resolvedSide: 0
    property bool placed: false

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    function mustWait() {
        OneTimeHints.connectSources()
        return !placed || !hintEnabled || OneTimeHints.shownHint !== null || OneTimeHints.locked
               || OneTimeHints.syncActive || OneTimeHints.blockCount > 0 || !root.visible
               || root.width <= 0 || OneTimeHints.isCovered(root)
    }

    function maybeShow() {
        if (mustWait()) return
        OneTimeHints.hasSeen(hintId).then(seen => {
            if (seen || !root.placed || root.mustWait()) return
            const window = root.Window.window
            if (!window || !window.contentItem) return
            root.resolvedSide = OneTimeHints.resolveSide(root.side, root)
            if (!OneTimeHints.claim(root)) return
            root.bubbleLayer = layerComponent.createObject(window.contentItem, {})
            if (root.markSeenWhenShown) OneTimeHints.markSeen(root.hintId)
        })
    }

    function removeEntry() {
        if (bubbleLayer) {
            bubbleLayer.destroy()
            bubbleLayer = null
        }
        OneTimeHints.unclaim(root)
    }

    function dismiss() {
        removeEntry()
        if (typeof dismissedAction === "function") dismissedAction()
    }

    Component.onCompleted: {
        placed = true
        showLater.restart()
        if (!OneTimeHints.locked) unlockTimer.restart()
    }
    Component.onDestruction: {
        placed = false
        removeEntry()
    }
    onHintEnabledChanged: {
        if (hintEnabled) showLater.restart()
        else if (shown) removeEntry()
    }

    // The next turn of the event loop; it goes with the hint, so a hint destroyed meanwhile is not asked.
    Timer {
        id: showLater
        interval: 0
        onTriggered: root.maybeShow()
    }
    Timer {
        id: unlockTimer
        interval: 1000
        onTriggered: root.maybeShow()
    }

    Connections {
        target: OneTimeHints
        function onDismissRevisionChanged() { showLater.restart() }
        function onLockedChanged() {
            if (OneTimeHints.locked) {
                unlockTimer.stop()
                if (root.shown) root.removeEntry()
            } else {
                unlockTimer.restart()
            }
        }
        function onSyncActiveChanged() {
            if (OneTimeHints.syncActive) {
                if (root.shown) root.removeEntry()
            } else {
                showLater.restart()
            }
        }
        function onRemoveShownRequested() { if (root.shown) root.removeEntry() }
    }

    Component {
        id: layerComponent
        Item {
            id: layerItem
            objectName: "hintLayer"
            anchors.fill: parent
            z: 1500000
            property rect targetRect: Qt.rect(0, 0, 0, 0)
            function follow() {
                const p = root.mapToItem(layerItem, 0, 0)
                targetRect = Qt.rect(p.x, p.y, root.width, root.height)
            }
            Component.onCompleted: follow()
            Timer { interval: 100; repeat: true; running: true; onTriggered: layerItem.follow() }

            Rectangle {
                objectName: "hintDim"
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.35)
                // A tap beside the bubble dismisses it; over the navigation it goes on to the navigation,
                // so a click meant for the rail is not lost to a hint that has just come up.
                MouseArea {
                    id: dimArea
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    onPressed: mouse => {
                        mouse.accepted = !OneTimeHints.isOverNavigation(dimArea, mouse.x, mouse.y)
                        root.dismiss()
                    }
                }
            }
            HintBubble {
                id: bubble
                objectName: "hintBubble"
                visible: layerItem.targetRect.width > 0 && layerItem.targetRect.height > 0
                title: root.title
                text: root.text
                icon: root.icon
                side: root.resolvedSide
                dismissAction: () => root.dismiss()
                readonly property rect t: layerItem.targetRect
                readonly property real anchoredX: side === 0 ? t.x + t.width + 4
                                                  : side === 1 ? t.x - width - 4
                                                  : t.x + t.width / 2 - width / 2
                readonly property real anchoredY: side === 2 ? t.y + t.height + 4
                                                  : side === 3 ? t.y - height - 4
                                                  : t.y + t.height / 2 - height / 2
                // Kept inside the window along the side it points from; the pointer stays on the target.
                function inside(value, size, room) { return Math.max(8, Math.min(value, room - size - 8)) }
                x: horizontalPointer ? anchoredX : inside(anchoredX, width, layerItem.width)
                y: horizontalPointer ? inside(anchoredY, height, layerItem.height) : anchoredY
                pointerShift: horizontalPointer ? anchoredY - y : anchoredX - x
            }
        }
    }
}
