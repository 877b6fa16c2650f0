import QtQuick
import QtQuick.Window
import Halvex

// One appointment (or blocker) of a day column: the content variant by size, the therapist's
// colours, the count and home-visit badges, taps, the drag that moves it and, with the mouse, the
// edge resize. `appointment` is a QVariant holding an AppointmentWithDetails; the actions are
// functions (the status-cycle action may be null).
Item {
    id: root
    property var appointment: null
    property var openAction: null
    property var dragStartAction: null
    property var statusCycleAction: null
    property var secondaryAction: null
    property bool highlighted: false
    // (appointment, new start, new end)
    property var resizeAction: null
    property real pixelsPerMinute: 1
    property int gridStep: 15
    property bool topEdgeResizable: false
    property bool bottomEdgeResizable: false
    property var earliestStart: null
    property var latestEnd: null

    readonly property AppointmentTileModel model: tileModel
    readonly property string size: tileModel.sizeFor(box.width)
    readonly property int nameLines: tileModel.nameLinesFor(box.height)
    readonly property bool dragging: dragActive
    property bool dragActive: false
    property bool pointerOver: false
    // The canvas of the tile's column that draws its box, when it has one.
    property TileCanvas faceCanvas: null
    readonly property real outerMargin: root.Window.width > 0 && root.Window.width < 700 ? 0.5 : 1

    // Resize state, reset together when a resize ends.
    property bool overTopHandle: false
    property bool overBottomHandle: false
    property bool resizingTop: false
    property bool resizingBottom: false
    property real accumulatedMove: 0
    property int deltaMinutes: 0
    readonly property bool resizing: resizingTop || resizingBottom
    readonly property real resizeOffset: deltaMinutes * pixelsPerMinute

    enabled: !tileModel.passThrough

    AppointmentTileModel {
        id: tileModel
        appointment: root.appointment
        hasStatusCycleAction: !!root.statusCycleAction
    }

    function finishResize(discard) {
        if (!resizing) return
        const top = resizingTop
        const delta = discard ? 0 : deltaMinutes
        overTopHandle = false
        overBottomHandle = false
        resizingTop = false
        resizingBottom = false
        accumulatedMove = 0
        deltaMinutes = 0
        if (delta === 0) return
        const newStart = top ? tileModel.shifted(tileModel.start, delta) : tileModel.start
        const newEnd = top ? tileModel.end : tileModel.shifted(tileModel.end, delta)
        if (newEnd > newStart && resizeAction) resizeAction(root.appointment, newStart, newEnd)
    }
    function moveResize(dy) {
        if (!resizing) return
        accumulatedMove += dy
        if (pixelsPerMinute <= 0) return
        const d = tileModel.resizeDelta(resizingTop, accumulatedMove, pixelsPerMinute, gridStep, earliestStart, latestEnd)
        if (d !== deltaMinutes) deltaMinutes = d
    }

    // The tile's box: its fill, a blocker's stripes, the badges and the narrowest tile's initials drawn
    // as one picture. A week holds hundreds of tiles, and every item of each is visited when the view
    // scrolls.
    TileFace {
        id: box
        objectName: "appointment_" + tileModel.appointmentId
        canvas: root.faceCanvas
        x: root.outerMargin
        y: 1 + (root.resizingTop ? root.resizeOffset : 0)
        readonly property real fullWidth: Math.max(0, root.width - 2 * root.outerMargin)
        width: tileModel.halfWidth ? fullWidth / 2 : fullWidth
        height: Math.max(0, root.height - 2 + (root.resizingTop ? -root.resizeOffset : 0)
                                            + (root.resizingBottom ? root.resizeOffset : 0))
        opacity: root.dragging ? 0.3 : 1
        radius: 16
        color: tileModel.fillColor
        // The narrowest tile's content: the initials stacked, centred and cut at the tile's edges.
        readonly property bool showsInitials: root.size === "xs" && !tileModel.isBlocker
        text: showsInitials ? tileModel.initialsStacked : ""
        font: ThemeHelpers.styledFont(ThemeHelpers.bodySmallOnSecondary)
        textColor: tileModel.textColor
        maximumLineCount: 2
        wrap: false
        // The home-visit badge and the count badge.
        leftBadgeText: tileModel.homeVisit ? ThemeHelpers.glyph(0xE9B2) : ""
        leftBadgeFont: Qt.font({ family: ThemeHelpers.roundedIconFontFamily, pixelSize: 10 })
        leftBadgeColor: tileModel.paletteColor
        rightBadgeText: tileModel.hasBadge ? String(tileModel.badgeCount) : ""
        rightBadgeFont: Qt.font({ pixelSize: 11, weight: 700 })
        rightBadgeColor: tileModel.badgeColor
        badgeBorderColor: tileModel.badgeBorderColor
        stripeColor: tileModel.isBlocker ? Qt.rgba(tileModel.paletteColor.r, tileModel.paletteColor.g, tileModel.paletteColor.b, 45 / 255)
                                         : "transparent"

        // The tap area: plain tap opens, Shift or the secondary button opens the quick view.
        MouseArea {
            id: dragArea
            objectName: "tapArea"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            hoverEnabled: true
            readonly property bool suppressDrag: root.resizing || root.overTopHandle || root.overBottomHandle
            property bool touchHeld: false
            drag.target: suppressDrag || (pressedSynthesized && !touchHeld) ? null : root.dragImage
            drag.threshold: 4
            // The image keeps its grab point under the pointer from the first move on.
            drag.smoothed: false
            property bool pressedSynthesized: false

            // What a press needs beyond the area, made on the tile's first press: a week holds hundreds
            // of tiles, and few are ever pressed.
            property QtObject press: null
            function pressKit() {
                if (!press) press = pressKitComponent.createObject(dragArea)
                return press
            }

            onPressed: mouse => {
                pressedSynthesized = mouse.source === Qt.MouseEventSynthesizedByQt
                touchHeld = false
                // Haptic feedback while the tile is held or dragged on a touch screen.
                const kit = pressKit()
                kit.tracker.pointerDown(pressedSynthesized, Qt.point(mouse.x, mouse.y))
                if (pressedSynthesized) kit.touchHold.restart()
                const g = mapToGlobal(mouse.x, mouse.y)
                AppointmentTileValues.setLastTapX(g.x)
                const dragImage = root.makeDragImage()
                const p = mapToItem(dragImage.parent, mouse.x, mouse.y)
                dragImage.grab = Qt.point(Math.min(mouse.x, dragImage.width), Math.min(mouse.y, dragImage.height))
                dragImage.x = p.x - dragImage.grab.x
                dragImage.y = p.y - dragImage.grab.y
                dragImage.pointerInTile = Qt.point(mouse.x, mouse.y)
            }
            onPositionChanged: mouse => { if (pressed && press) press.tracker.pointerMove(Qt.point(mouse.x, mouse.y)) }
            // A touch drag starts after holding the tile.
            Component {
                id: pressKitComponent
                QtObject {
                    readonly property DragHoldHapticsTracker tracker: DragHoldHapticsTracker { holdDelayMs: 500 }
                    readonly property Timer touchHold: Timer {
                        interval: 500
                        onTriggered: dragArea.touchHeld = true
                    }
                }
            }
            onClicked: mouse => {
                if (mouse.button === Qt.RightButton || (mouse.modifiers & Qt.ShiftModifier)) {
                    if (root.secondaryAction) root.secondaryAction()
                } else if (root.openAction) {
                    root.openAction()
                }
            }
            // A release drops on the target under the pointer; a cancelled press drops nowhere.
            onCanceled: { pointerUp(); endDrag(false); root.dropDragImage() }
            onReleased: { pointerUp(); endDrag(true); root.dropDragImage() }
            function pointerUp() {
                if (!press) return
                press.touchHold.stop()
                press.tracker.pointerUp()
            }
            drag.onActiveChanged: {
                if (drag.active) {
                    if (root.dragActive) return
                    AppointmentTileValues.dismissTooltips()
                    if (press) press.tracker.dragStarted()
                    AppointmentTileValues.recordGrabOffset(Qt.point(0, 0), root.dragImage.pointerInTile)
                    if (root.dragStartAction) root.dragStartAction()
                    root.dragActive = true
                    root.dragImage.Drag.active = true
                    AppointmentTileValues.isDraggingAppointment = true
                }
            }
            function endDrag(drop) {
                if (!root.dragActive) return
                const dragImage = root.dragImage
                if (drop) dragImage.Drag.drop(); else dragImage.Drag.cancel()
                dragImage.Drag.active = false
                root.dragActive = false
                AppointmentTileValues.isDraggingAppointment = false
                AppointmentTileValues.resetGrabOffset()
            }
        }
        // A tooltip closes before the overlays go with the pointer: a popup whose item leaves the window
        // would stay open.
        HoverHandler {
            id: tileHover
            onHoveredChanged: {
                if (overlays.item) overlays.item.pointerLeft = !hovered
                root.pointerOver = hovered
            }
        }

        Loader {
            id: content
            anchors.fill: parent
            sourceComponent: tileModel.isBlocker ? blockerView : root.size === "l" ? viewL : root.size === "m" ? viewM
                           : root.size === "s" ? viewS : null
        }

        // What only some tiles show at a time (the resize preview, the highlight frame, the tooltips),
        // made when it is first shown: a week holds hundreds of tiles, and the renderer visits
        // the hidden items of each as well.
        Loader {
            id: overlays
            anchors.fill: parent
            active: root.resizing || root.highlighted || root.pointerOver
            sourceComponent: Item {
                id: overlay
                property bool pointerLeft: false
                // Over the home-visit badge: its tooltip.
                Item {
                    objectName: "home_visit_badge"
                    visible: tileModel.homeVisit
                    width: 18
                    height: 18
                    HoverHandler { id: homeHover }
                    AppointmentRichTooltip {
                        id: homeTip
                        objectName: "homeVisitTooltip"
                        anchors.fill: parent
                        rows: [{ icon: 0, rounded: false, text: "Hausbesuch — findet beim Patienten statt", bold: false }]
                        backgroundColor: tileModel.darkColor
                        shown: homeHover.hovered
                    }
                }
                Rectangle {
                    id: resizePreview
                    objectName: "resizePreview"
                    visible: root.resizing
                    anchors.fill: parent
                    radius: 16
                    color: Qt.rgba(tileModel.darkColor.r, tileModel.darkColor.g, tileModel.darkColor.b, 230 / 255)
                    Text {
                        objectName: "resizePreviewText"
                        anchors.centerIn: parent
                        width: parent.width - 4
                        horizontalAlignment: Text.AlignHCenter
                        text: root.resizing ? tileModel.resizePreviewText(root.resizingTop, root.deltaMinutes) : ""
                        color: "white"
                        font: ThemeHelpers.styledFont(ThemeHelpers.bodySmall, Font.DemiBold)
                        wrapMode: Text.Wrap
                    }
                }
                Rectangle {
                    objectName: "highlightFrame"
                    visible: root.highlighted
                    anchors.fill: parent
                    radius: 16
                    color: "transparent"
                    border.width: 3
                    border.color: tileModel.darkColor
                }
                AppointmentRichTooltip {
                    id: tileTip
                    objectName: "tileTooltip"
                    anchors.fill: parent
                    rows: tileModel.valid ? tileModel.tooltipRows(root.size) : []
                    backgroundColor: tileModel.darkColor
                    shown: !overlay.pointerLeft && tileHover.hovered && !homeHover.hovered && !root.dragging && !root.resizing
                }
            }
        }

        // The edge handles, on the edges that resize: 7 px strips that resize with the mouse's primary
        // button, made when the pointer first comes over the tile and kept while it resizes: a week
        // holds hundreds of tiles, and only a mouse resizes. A handle made under the pointer hears it
        // from the next move or frame on, and takes a press at once.
        Loader {
            id: handles
            anchors.fill: parent
            z: 5
            active: (root.topEdgeResizable || root.bottomEdgeResizable) && (root.pointerOver || root.resizing)
            // Handles taken away under the pointer hear no exit.
            onActiveChanged: if (!active) { root.overTopHandle = false; root.overBottomHandle = false }
            sourceComponent: Item {
                Repeater {
                    model: (root.topEdgeResizable ? [{ top: true }] : []).concat(root.bottomEdgeResizable ? [{ top: false }] : [])
                    delegate: edgeHandle
                }
            }
        }
        Component {
            id: edgeHandle
            MouseArea {
                required property var modelData
                readonly property bool isTop: modelData.top
                objectName: isTop ? "topHandle" : "bottomHandle"
                anchors.left: parent ? parent.left : undefined
                anchors.right: parent ? parent.right : undefined
                y: isTop ? 0 : box.height - 7
                height: 7
                hoverEnabled: true
                cursorShape: Qt.SizeVerCursor
                acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
                property real lastY: 0
                readonly property bool over: isTop ? root.overTopHandle : root.overBottomHandle
                onEntered: if (isTop) root.overTopHandle = true; else root.overBottomHandle = true
                onExited: {
                    if (root.resizing) return
                    if (isTop) root.overTopHandle = false; else root.overBottomHandle = false
                }
                onPressed: mouse => {
                    const isMouse = mouse.source === Qt.MouseEventNotSynthesized
                    if (isMouse && mouse.button === Qt.LeftButton && mouse.buttons === Qt.LeftButton) {
                        AppointmentTileValues.dismissTooltips()
                        root.accumulatedMove = 0
                        root.deltaMinutes = 0
                        if (isTop) root.resizingTop = true; else root.resizingBottom = true
                        lastY = mapToItem(null, mouse.x, mouse.y).y
                        mouse.accepted = true
                    } else {
                        // Taps on a hovered handle do nothing; others reach the tile.
                        mouse.accepted = isMouse && over
                    }
                }
                onPositionChanged: mouse => {
                    if (!root.resizing) return
                    const y = mapToItem(null, mouse.x, mouse.y).y
                    root.moveResize(y - lastY)
                    lastY = y
                }
                onReleased: root.finishResize(false)
                onCanceled: root.finishResize(true)
            }
        }
    }

    // The image under the pointer while dragging, made on a press and let go with its drag; its Drag
    // source is the tile, whose `appointment` is the drag data. It lies in the window, above the view.
    property Item dragImage: null
    function makeDragImage() {
        if (!dragImage) dragImage = dragImageComponent.createObject(root.Window.contentItem ? root.Window.contentItem : root)
        return dragImage
    }
    function dropDragImage() {
        if (!dragImage || dragActive) return
        dragImage.destroy()
        dragImage = null
    }
    Component.onDestruction: if (dragImage) dragImage.destroy()
    Component {
        id: dragImageComponent
        Rectangle {
            objectName: "dragImage"
            property point grab: Qt.point(0, 0)
            property point pointerInTile: Qt.point(0, 0)
            visible: root.dragging
            z: 1000
            width: Math.max(60, Math.min(180, box.width))
            height: 48
            radius: 16
            color: Qt.rgba(tileModel.fillColor.r, tileModel.fillColor.g, tileModel.fillColor.b, 230 / 255)
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.08)
            Drag.source: root
            Drag.keys: ["appointment"]
            Drag.hotSpot: grab
            TextBodySmall {
                anchors.fill: parent
                anchors.margins: 6
                text: tileModel.dragLabel
                color: tileModel.textColor
                maxLines: 2
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    Component {
        id: viewL
        AppointmentViewL {
            model: tileModel
            darkColor: tileModel.darkColor
            statusCycleAction: root.statusCycleAction
            showStatusCircle: tileModel.showsStatusCircle
            nameLines: root.nameLines
        }
    }
    Component {
        id: viewM
        AppointmentViewM {
            model: tileModel
            darkColor: tileModel.darkColor
            statusCycleAction: root.statusCycleAction
            showStatusCircle: tileModel.showsStatusCircle
            nameLines: root.nameLines
        }
    }
    Component {
        id: viewS
        AppointmentViewS {
            model: tileModel
            darkColor: tileModel.darkColor
            statusCycleAction: root.statusCycleAction
            showStatusCircle: tileModel.showsStatusCircle
        }
    }
    Component {
        id: blockerView
        AppointmentViewBlocker {
            model: tileModel
            darkColor: tileModel.darkColor
        }
    }
}
