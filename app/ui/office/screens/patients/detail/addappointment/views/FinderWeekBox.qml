import QtQuick
import Halvex

// One week of the planner: a single-page week timeline from the week's first day (not aligned to
// Monday) over the preview store, on the primary container colour with rounded corners. Tiles are the
// preview's suggestions, confirmed slots and existing appointments; under each day lie the finder
// calendar layers (one per plan in column mode).
Rectangle {
    id: box
    objectName: "finderWeekBox"
    required property Item weeks
    required property int weekIndex
    readonly property date firstDay: FinderCalendarRules.weekFirstDay(weekIndex)
    readonly property real heightPerMinute: FinderCalendarRules.heightPerMinute(weeks.durationMinutes)
    readonly property bool columnMode: weeks.columnPlans.length >= 2
    readonly property alias timeline: timeline
    // Above the timeline: the status bubbles of its layers.
    readonly property alias overlay: overlay

    radius: 32
    color: ThemeHelpers.primaryContainer

    function therapistById(id) {
        if (id !== undefined && id !== null)
            for (const t of weeks.allTherapists) if (t.id === id) return t
        return weeks.therapist
    }
    function idsOf(list) { return list.map(t => t.id) }

    HoverHandler {
        cursorShape: box.weeks.therapist ? Qt.PointingHandCursor : Qt.ForbiddenCursor
    }

    TimelineCalendarView {
        id: timeline
        objectName: "finderWeekTimeline"
        anchors.fill: parent
        store: box.weeks.store
        daysPerPage: 7
        alignWeeksToMonday: false
        includeWeekends: box.weeks.showWeekends
        initialDate: box.firstDay
        minDate: box.firstDay
        maxDate: box.firstDay
        startHour: box.weeks.openingHour
        endHour: box.weeks.closingHour
        heightPerMinute: box.heightPerMinute
        timeColumnWidth: 50
        headerHeight: 42
        linesPerHour: 2
        pagingInteractive: false
        scrollInteractive: false
        showLiveTimeLine: false
        backgroundColor: "transparent"
        headerBorderRadius: 32

        cornerDelegate: Component {
            Item {
                property date date
                Column {
                    anchors.centerIn: parent
                    Text {
                        objectName: "weekMonth"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: DateTimeFormatting.formattedMonthShort(box.firstDay)
                        font.pixelSize: 11
                        color: ThemeHelpers.onPrimaryContainer
                    }
                    Text {
                        objectName: "weekNumber"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "KW " + DateTimeFormatting.isoWeekNumber(box.firstDay)
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: ThemeHelpers.onPrimaryContainer
                    }
                }
            }
        }
        dayHeaderDelegate: Component {
            Item {
                id: head
                property date date
                readonly property bool today: FinderCalendarRules.isToday(date)
                Column {
                    anchors.centerIn: parent
                    spacing: 1
                    Text {
                        objectName: "weekdayLabel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: DateTimeFormatting.formattedShortWeekday(head.date)
                        font.pixelSize: 10
                        color: ThemeHelpers.onPrimaryContainer
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 22
                        height: 22
                        radius: 11
                        color: head.today ? ThemeHelpers.primaryColor : ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.12)
                        Text {
                            objectName: head.today ? "todayNumber" : "dayNumber"
                            anchors.centerIn: parent
                            text: DateTimeFormatting.formattedDayOfMonth(head.date)
                            font.pixelSize: 11
                            color: head.today ? ThemeHelpers.onPrimary : ThemeHelpers.onPrimaryContainer
                        }
                    }
                }
            }
        }
        hourLabelDelegate: Component {
            Item {
                property date dateTime
                implicitHeight: 14
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    text: DateTimeFormatting.formattedTimeShort(parent.dateTime)
                    font.pixelSize: 10
                    horizontalAlignment: Text.AlignRight
                    color: ThemeHelpers.onPrimaryContainer
                }
            }
        }
        dayBackgroundDelegate: Component {
            Item {
                id: day
                objectName: "finderDayBackground"
                property date date
                property real heightPerMinute
                readonly property int columns: box.columnMode ? box.weeks.columnPlans.length : 1
                readonly property real columnWidth: width / columns
                readonly property var columnIds: box.columnMode ? box.weeks.columnPlans.map(p => p.prescriptionId) : []
                Repeater {
                    // Single mode without a therapist: no layer, so taps and drops do nothing.
                    model: box.columnMode ? box.weeks.columnPlans : (box.weeks.therapist ? [null] : [])
                    delegate: FinderCalendarDetector {
                        required property var modelData
                        required property int index
                        readonly property var plan: modelData
                        x: index * day.columnWidth
                        width: day.columnWidth
                        height: day.height
                        store: box.weeks.store
                        date: day.date
                        heightPerMinute: box.heightPerMinute
                        startHour: box.weeks.openingHour
                        stepMinutes: box.weeks.stepMinutes
                        durationMinutes: plan ? plan.durationMinutes : box.weeks.durationMinutes
                        therapist: plan ? plan.therapist : box.weeks.therapist
                        otherTherapists: plan ? plan.fallbackTherapists
                                              : box.weeks.selectedTherapists.filter(t => !box.weeks.therapist || t.id !== box.weeks.therapist.id)
                        postalCode: box.weeks.postalCode
                        schedulingMode: box.weeks.schedulingMode
                        showWeekends: box.weeks.showWeekends
                        columnIndex: index
                        columnCount: day.columns
                        columnPrescriptionIds: day.columnIds
                        bubbleLayer: box.overlay
                        tapAction: (start, end) => box.weeks.slotTapped(start, end, plan ? plan.prescriptionId : null)
                        dropAction: (oldStart, oldEnd, newStart, newEnd) => box.weeks.rescheduled(oldStart, oldEnd, newStart, newEnd)
                    }
                }
            }
        }
        eventDelegate: Component {
            Item {
                id: tile
                property date day
                property var event
                readonly property var payload: event && event.payload ? event.payload : ({})
                EventPreviewAppointment {
                    anchors.fill: parent
                    kind: tile.payload.type || ""
                    therapist: box.therapistById(tile.payload.therapistId)
                    rangeStart: tile.event.start
                    rangeEnd: tile.event.end
                    slotLength: box.weeks.stepMinutes
                    openingHour: box.weeks.openingHour
                    closingHour: box.weeks.closingHour
                    pixelsPerMinute: box.heightPerMinute
                    acceptAction: range => box.weeks.slotTapped(range.start, range.end, tile.payload.prescriptionId)
                    removeAction: range => box.weeks.removed(range.start, range.end)
                    rescheduleAction: (oldRange, newRange) => box.weeks.rescheduled(oldRange.start, oldRange.end,
                                                                                     newRange.start, newRange.end)
                }
            }
        }
    }

    // The lower corners: the page colour outside the rounding (the timeline itself draws square).
    Repeater {
        model: [false, true]
        delegate: Canvas {
            required property bool modelData
            readonly property bool onRight: modelData
            width: box.radius
            height: box.radius
            x: onRight ? box.width - width : 0
            y: box.height - height
            property color fill: box.weeks.canvasColor
            onFillChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = fill
                ctx.beginPath()
                if (onRight) {
                    ctx.moveTo(width, 0)
                    ctx.lineTo(width, height)
                    ctx.lineTo(0, height)
                    ctx.arc(0, 0, width, Math.PI / 2, 0, true)
                } else {
                    ctx.moveTo(0, 0)
                    ctx.lineTo(0, height)
                    ctx.lineTo(width, height)
                    ctx.arc(width, 0, width, Math.PI / 2, Math.PI, false)
                }
                ctx.closePath()
                ctx.fill()
            }
        }
    }

    Item {
        id: overlay
        objectName: "finderWeekOverlay"
        anchors.fill: parent
        z: 10
    }
}
