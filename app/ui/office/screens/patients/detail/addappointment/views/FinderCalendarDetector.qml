import QtQuick
import Halvex

// The layer under the tiles of one planner day column (or one plan's part of it): the availability
// backgrounds, the hover ghost of the slot a click would create, the ghost of a dragged slot, the
// status bubble, clicks on free times and drops of confirmed slots. Taps report (start, end), drops
// (oldStart, oldEnd, newStart, newEnd).
Item {
    id: layer
    objectName: "finderCalendarDetector"

    property PlannerPreviewStore store: null
    property date date
    property real heightPerMinute: 0.42
    property int startHour: 7
    property int stepMinutes: 15
    property int durationMinutes: 60
    property var therapist: null
    property var otherTherapists: []
    property string postalCode: ""
    property string schedulingMode: "fixed"
    property bool showWeekends: false
    property int columnIndex: 0
    property int columnCount: 1
    property var columnPrescriptionIds: []
    // Where the status bubble is drawn (it may overflow the column); the layer itself when none.
    property Item bubbleLayer: null
    property var tapAction: null
    property var dropAction: null

    readonly property alias model: detector
    readonly property alias bubbleItem: bubble
    readonly property color therapistColor: detector.therapistColor
    readonly property color grey: "#9E9E9E"

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a / 255) }

    FinderCalendarDetectorModel {
        id: detector
        store: layer.store
        date: layer.date
        width: layer.width
        height: layer.height
        heightPerMinute: layer.heightPerMinute
        startHour: layer.startHour
        stepMinutes: layer.stepMinutes
        durationMinutes: layer.durationMinutes
        therapist: layer.therapist
        otherTherapists: layer.otherTherapists
        postalCode: layer.postalCode
        schedulingMode: layer.schedulingMode
        showWeekends: layer.showWeekends
        columnIndex: layer.columnIndex
        columnCount: layer.columnCount
        columnPrescriptionIds: layer.columnPrescriptionIds
        onSlotTapped: (start, end) => { if (typeof layer.tapAction === "function") layer.tapAction(start, end) }
        onSlotDropped: (oldStart, oldEnd, newStart, newEnd) => {
            if (typeof layer.dropAction === "function") layer.dropAction(oldStart, oldEnd, newStart, newEnd)
        }
        onBlockedTapped: message => Toasts.logBlocked(layer, message)
    }

    FinderBackgroundPainter {
        objectName: "finderBackgrounds"
        anchors.fill: parent
        model: detector
    }

    Rectangle {
        id: hoverGhost
        objectName: "finderHoverGhost"
        readonly property var look: detector.hoverGhost
        readonly property bool blocked: !!look.blocked
        visible: !!look.shown
        y: look.top || 0
        width: layer.width
        height: Math.max(0, look.height || 0)
        radius: 8
        color: blocked ? layer.withAlpha(layer.grey, 40) : layer.withAlpha(layer.therapistColor, 50)
        border.width: 1
        border.color: blocked ? layer.withAlpha(layer.grey, 120) : layer.withAlpha(layer.therapistColor, 160)
        Icon {
            objectName: "finderHoverPlus"
            visible: !hoverGhost.blocked
            anchors.centerIn: parent
            codePoint: 0xE145
            size: 16
            color: layer.withAlpha(layer.therapistColor, 220)
        }
    }

    Rectangle {
        id: dragGhost
        objectName: "finderDragGhost"
        readonly property var look: detector.dragGhost
        readonly property bool blocked: !!look.blocked
        visible: !!look.shown
        y: look.top || 0
        width: layer.width
        height: Math.max(0, look.height || 0)
        radius: 8
        color: blocked ? layer.withAlpha(layer.grey, 70) : layer.withAlpha(layer.therapistColor, 200)
        border.width: 2
        border.color: blocked ? ThemeHelpers.error : layer.therapistColor
        Text {
            objectName: "finderDragGhostTime"
            anchors.centerIn: parent
            text: dragGhost.look.text || ""
            color: "white"
            font.pixelSize: 12
            font.bold: true
        }
    }

    // The status bubble under the ghost, centred on the column.
    Rectangle {
        id: bubble
        objectName: "finderStatusBubble"
        readonly property var look: detector.bubble
        readonly property Item host: layer.bubbleLayer ? layer.bubbleLayer : layer
        // Re-evaluated with the bubble's look, so it follows the layer's place at that moment; the look is
        // part of the condition, since the compiled binding drops a read whose value goes unused.
        readonly property point origin: look === null ? Qt.point(0, 0) : layer.mapToItem(host, layer.width / 2, 0)
        parent: host
        z: 100
        visible: !!look.shown
        x: origin.x - width / 2
        y: origin.y + (look.top || 0)
        width: bubbleText.implicitWidth + 20
        height: bubbleText.implicitHeight + 8
        radius: 24
        color: look.available ? layer.therapistColor : "#424242"
        Text {
            id: bubbleText
            objectName: "finderStatusText"
            anchors.centerIn: parent
            text: bubble.look.text || ""
            color: "white"
            font.pixelSize: 12
            wrapMode: Text.NoWrap
        }
    }

    MouseArea {
        objectName: "finderPointerArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: detector.hover(mouseX, mouseY)
        onPositionChanged: mouse => { if (!pressed) detector.hover(mouse.x, mouse.y) }
        onExited: detector.leave()
        onClicked: mouse => detector.tap(mouse.x, mouse.y)
    }

    DropArea {
        objectName: "finderDropArea"
        anchors.fill: parent
        keys: ["plannerSlot"]
        // The landing time follows the dragged card's top edge (the pointer less the grab offset).
        function report(drag) {
            const source = drag.source
            if (!source || !source.range) return
            const grabY = source.grab ? source.grab.y : 0
            detector.dragMove(source.range.start, source.range.end, drag.x, drag.y - grabY)
        }
        onEntered: drag => report(drag)
        onPositionChanged: drag => report(drag)
        onExited: detector.dragLeave()
        onDropped: drop => {
            drop.accept(Qt.MoveAction)
            detector.drop()
        }
    }
}
