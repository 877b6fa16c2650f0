import QtQuick
import QtQuick.Window
import Halvex

// One entry of the appointment finder's preview in the planner's timeline: a suggestion to accept,
// an accepted slot to move, resize or remove, or an existing appointment. `therapist` is an object
// with color, firstName and lastName (or null); `kind` a CalendarEntryType member name; the range
// is rangeStart and rangeEnd; the actions are functions taking ranges {start, end}.
Item {
    id: root
    property var therapist: null
    property string kind: "appointmentSuggestion"
    property int slotLength: 15
    property var acceptAction: null
    property var removeAction: null
    property int openingHour: 7
    property int closingHour: 20
    property real pixelsPerMinute: 1
    property var rescheduleAction: null
    property date rangeStart
    property date rangeEnd

    readonly property color therapistColor: AppointmentTileValues.paletteColor(therapist ? therapist.color : 0)
    readonly property var range: ({ start: rangeStart, end: rangeEnd })

    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function hhmm(d) { return twoDigits(d.getHours()) + ":" + twoDigits(d.getMinutes()) }
    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a / 255) }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.kind === "appointmentSuggestion" ? suggestionTile
                       : root.kind === "patientNew" ? confirmedTile
                       : root.kind === "patientOld" ? oldAppointmentTile : null
    }
    readonly property Item tile: loader.item

    Component {
        id: suggestionTile
        Item {
            objectName: "suggestionTile"
            TooltipDefault {
                anchors.fill: parent
                anchors.margins: 1
                message: "Vorgeschlagenen Termin übernehmen"
                backgroundColor: root.therapistColor
                textStyle: ThemeHelpers.bodyMediumOnPrimary
                Rectangle {
                    color: "white"
                    radius: 8
                    border.width: 2
                    border.color: root.therapistColor
                    Row {
                        anchors.centerIn: parent
                        spacing: 2
                        Icon { codePoint: 0xE145; size: 14; color: root.therapistColor; anchors.verticalCenter: parent.verticalCenter }
                        ThemedText {
                            objectName: "suggestionTime"
                            textStyle: ThemeHelpers.bodyVerySmall
                            color: root.therapistColor
                            text: root.hhmm(root.rangeStart)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: if (root.acceptAction) root.acceptAction(root.range)
                    }
                }
            }
        }
    }

    Component {
        id: oldAppointmentTile
        Item {
            objectName: "oldAppointmentTile"
            readonly property string tooltipText: {
                const t = root.therapist
                const name = t ? ((t.firstName || "") + " " + (t.lastName || "")).trim() : ""
                return name === "" ? "Bestehender Termin" : "Bestehender Termin bei " + name
            }
            TooltipDefault {
                id: oldTip
                anchors.fill: parent
                anchors.margins: 1
                message: parent.tooltipText
                backgroundColor: root.therapistColor
                textStyle: ThemeHelpers.bodyMediumOnPrimary
                Rectangle {
                    color: root.withAlpha(root.therapistColor, 160)
                    radius: 8
                    Row {
                        id: oldRow
                        anchors.centerIn: parent
                        spacing: 2
                        scale: Math.min(1, (parent.width - 2) / Math.max(1, implicitWidth), (parent.height - 2) / Math.max(1, implicitHeight))
                        Icon { codePoint: 0xE668; size: 14; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                        ThemedText {
                            textStyle: ThemeHelpers.bodyVerySmall
                            color: "white"
                            text: "bestehend"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }

    Component {
        id: confirmedTile
        Item {
            id: confirmed
            objectName: "confirmedTile"
            // Resize state, reset together when a resize ends.
            property bool overTopHandle: false
            property bool overBottomHandle: false
            property bool resizingTop: false
            property bool resizingBottom: false
            property real accumulatedMove: 0
            property int deltaMinutes: 0
            property bool dragActive: false
            readonly property bool resizing: resizingTop || resizingBottom
            readonly property real offset: deltaMinutes * root.pixelsPerMinute
            readonly property date previewStart: resizingTop && deltaMinutes !== 0
                                                 ? new Date(root.rangeStart.getTime() + deltaMinutes * 60000) : root.rangeStart
            readonly property date previewEnd: resizingBottom && deltaMinutes !== 0
                                               ? new Date(root.rangeEnd.getTime() + deltaMinutes * 60000) : root.rangeEnd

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
                const s = top ? new Date(root.rangeStart.getTime() + delta * 60000) : root.rangeStart
                const e = top ? root.rangeEnd : new Date(root.rangeEnd.getTime() + delta * 60000)
                if (e > s && root.rescheduleAction) root.rescheduleAction(root.range, { start: s, end: e })
            }

            Item {
                id: confirmedBox
                objectName: "confirmedBox"
                x: 1
                y: 1 + (confirmed.resizingTop ? confirmed.offset : 0)
                width: Math.max(0, confirmed.width - 2)
                height: Math.max(0, confirmed.height - 2 + (confirmed.resizingTop ? -confirmed.offset : 0)
                                                         + (confirmed.resizingBottom ? confirmed.offset : 0))
                opacity: confirmed.dragActive ? 0.3 : 1

                TooltipDefault {
                    anchors.fill: parent
                    message: "Ziehen zum Verschieben · Kante ziehen: Dauer ändern · Klick zum Löschen"
                    tooltipVisible: !confirmed.resizing && !confirmed.dragActive
                    backgroundColor: root.therapistColor
                    textStyle: ThemeHelpers.bodyMediumOnPrimary
                    Rectangle {
                        color: root.therapistColor
                        radius: 8
                        Row {
                            anchors.centerIn: parent
                            spacing: 2
                            Icon { codePoint: 0xE668; size: 14; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                            ThemedText {
                                objectName: "confirmedTime"
                                textStyle: ThemeHelpers.bodyVerySmall
                                color: "white"
                                text: root.hhmm(confirmed.previewStart)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
                MouseArea {
                    id: slotArea
                    objectName: "confirmedTapArea"
                    anchors.fill: parent
                    cursorShape: Qt.OpenHandCursor
                    drag.target: confirmed.resizing || confirmed.overTopHandle || confirmed.overBottomHandle ? null : slotImage
                    drag.threshold: 4
                    drag.smoothed: false
                    onPressed: mouse => {
                        const p = mapToItem(slotImage.parent, mouse.x, mouse.y)
                        slotImage.grab = Qt.point(Math.min(mouse.x, slotImage.width), Math.min(mouse.y, slotImage.height))
                        slotImage.x = p.x - slotImage.grab.x
                        slotImage.y = p.y - slotImage.grab.y
                    }
                    onClicked: if (root.removeAction) root.removeAction(root.range)
                    drag.onActiveChanged: {
                        if (!drag.active || confirmed.dragActive) return
                        slotHaptics.dragStarted()
                        confirmed.dragActive = true
                        slotImage.Drag.active = true
                        AppointmentTileValues.plannerSlotDragging = true
                    }
                    onReleased: endDrag(true)
                    onCanceled: endDrag(false)
                    function endDrag(drop) {
                        if (!confirmed.dragActive) return
                        if (drop) slotImage.Drag.drop(); else slotImage.Drag.cancel()
                        slotImage.Drag.active = false
                        confirmed.dragActive = false
                        AppointmentTileValues.plannerSlotDragging = false
                    }
                }
                DragHoldHaptics {
                    id: slotHaptics
                    anchors.fill: parent
                    holdDelayMs: 500
                }
                // Both edges: 7 px strips that take every pointer event landing on them.
                Repeater {
                    model: [{ top: true }, { top: false }]
                    delegate: MouseArea {
                        required property var modelData
                        readonly property bool isTop: modelData.top
                        objectName: isTop ? "previewTopHandle" : "previewBottomHandle"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        y: isTop ? 0 : confirmedBox.height - 7
                        height: 7
                        z: 5
                        hoverEnabled: true
                        preventStealing: true
                        cursorShape: Qt.SizeVerCursor
                        property real lastY: 0
                        onEntered: if (isTop) confirmed.overTopHandle = true; else confirmed.overBottomHandle = true
                        onExited: if (isTop) confirmed.overTopHandle = false; else confirmed.overBottomHandle = false
                        onPressed: mouse => {
                            if (!confirmed.resizing) startResize(mapToItem(null, mouse.x, mouse.y).y)
                        }
                        onPositionChanged: mouse => moveResize(mapToItem(null, mouse.x, mouse.y).y)
                        onReleased: confirmed.finishResize(false)
                        onCanceled: confirmed.finishResize(true)
                        function startResize(sceneY) {
                            AppointmentTileValues.dismissTooltips()
                            confirmed.accumulatedMove = 0
                            confirmed.deltaMinutes = 0
                            if (isTop) confirmed.resizingTop = true; else confirmed.resizingBottom = true
                            lastY = sceneY
                        }
                        function moveResize(sceneY) {
                            if (!confirmed.resizing) return
                            confirmed.accumulatedMove += sceneY - lastY
                            lastY = sceneY
                            const d = AppointmentTileValues.previewResizeDelta(confirmed.resizingTop, confirmed.accumulatedMove,
                                root.pixelsPerMinute, root.slotLength, root.rangeStart, root.rangeEnd,
                                root.openingHour, root.closingHour)
                            if (d !== confirmed.deltaMinutes) {
                                AppointmentTileValues.dismissTooltips()
                                confirmed.deltaMinutes = d
                            }
                        }
                    }
                }
            }

            // The card under the pointer while an accepted slot is dragged; its Drag data is the range.
            Item {
                id: slotImage
                objectName: "slotDragImage"
                parent: root.Window.contentItem ? root.Window.contentItem : confirmed
                property point grab: Qt.point(0, 0)
                readonly property var range: root.range
                visible: confirmed.dragActive
                z: 1000
                width: 80
                height: 32
                Drag.source: slotImage
                Drag.keys: ["plannerSlot"]
                Drag.hotSpot: grab
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: root.withAlpha(root.therapistColor, 230)
                    ThemedText {
                        anchors.centerIn: parent
                        textStyle: ThemeHelpers.bodySmall
                        color: "white"
                        text: root.hhmm(root.rangeStart)
                    }
                }
            }
        }
    }
}
