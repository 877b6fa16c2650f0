import QtQuick
import QtQuick.Window
import Halvex

// The calendar's week view: one week (from Monday) per page in therapist columns under the day heads,
// with the calendar week in the corner. The nine-week view uses it as a one-page, compact block.
Item {
    id: view
    objectName: "movariWeekView"

    // The calendar's view model: its state gives the defaults below, its operations the actions.
    property CalendarViewModel viewModel: null
    readonly property var st: viewModel ? viewModel.state : undefined

    property date date: st ? st.selectedDate : new Date()
    property int openingHour: st ? st.openingHour : 7
    property int closingHour: st ? st.closingHour : 18
    property int slotLength: st ? st.slotLength : 60
    property int appointmentDurationMinutes: st ? st.appointmentDurationMinutes : 60
    // The day whose head is highlighted.
    property date selectedDate: st ? st.selectedDate : new Date()
    property bool includeWeekends: viewModel ? viewModel.showWeekends : false
    property real borderRadius: 0
    property var highlightedAppointmentId: null
    // Maps with id; the columns follow the ids in ascending order.
    property var therapists: st ? st.selectedTherapists : []
    property var postalCode: viewModel ? viewModel.officeZip : undefined
    property date minDate: CalendarViewRules.pastFloor()
    // A date, or undefined for none.
    property var maxDate: undefined
    property bool compact: false
    // False for a block of the nine-week view, which keeps its own handle.
    property bool isCalendarWeekTimeline: true
    // False: page changes are not reported (a nine-week block).
    property bool reportsPageChanges: true
    // Slot creation in the columns (not in the nine-week view's compact blocks).
    property bool slotLayer: !compact

    readonly property bool narrow: view.Window.width > 0 && view.Window.width < 700
    readonly property real zoom: CalendarViewRules.zoom(appointmentDurationMinutes)
    readonly property real heightPerMinute: CalendarViewRules.heightPerMinute(height, 104 + 1, openingHour, closingHour,
                                                                              appointmentDurationMinutes)
    readonly property var therapistIds: CalendarViewRules.sortedTherapistIds(therapists)
    readonly property alias timeline: timeline

    function call(name) {
        const vm = viewModel
        if (!vm || typeof vm[name] !== "function") return undefined
        return vm[name].apply(vm, Array.prototype.slice.call(arguments, 1))
    }
    function sameDay(a, b) {
        return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
    }

    Component.onCompleted: {
        if (isCalendarWeekTimeline && viewModel && viewModel.keys) viewModel.keys.weekTimeline = timeline
    }
    Component.onDestruction: {
        if (viewModel && viewModel.keys && viewModel.keys.weekTimeline === timeline) viewModel.keys.weekTimeline = null
    }

    CalendarTimelineStore {
        id: eventStore
        viewModel: view.viewModel ? view.viewModel : null
        therapistIds: view.therapistIds
        edgeInset: view.narrow ? 0 : 1
    }

    // The slot layer under each day column's tiles.
    Component {
        id: slotLayerComponent
        GhostCalendarDetector {
            viewModel: view.viewModel
            timelineHeightPerMinute: view.heightPerMinute
            openingHour: view.openingHour
            slotLength: view.slotLength
            appointmentDurationMinutes: view.appointmentDurationMinutes
            therapistIds: view.therapistIds
            showWeekends: view.includeWeekends
            neighbourHolidays: true
        }
    }

    TimelineCalendarView {
        id: timeline
        objectName: "weekTimeline"
        anchors.fill: parent
        store: eventStore
        dayBackgroundDelegate: view.slotLayer ? slotLayerComponent : null
        daysPerPage: 7
        includeWeekends: view.includeWeekends
        showDaySeparatorOvershoot: true
        initialDate: view.date
        minDate: view.minDate
        maxDate: view.maxDate
        startHour: view.openingHour
        endHour: view.closingHour
        heightPerMinute: view.heightPerMinute
        timeColumnWidth: view.compact || (view.Window.width > 0 && view.Window.width < 800) ? 40 : 73
        headerHeight: 104
        showLiveTimeLine: true
        liveTimeLineColor: ThemeHelpers.primaryColor
        subLineColor: "#F4F4F4"
        linesPerHour: CalendarViewRules.linesPerHour(view.slotLength)
        initialScrollOffset: CalendarViewRules.initialScrollOffset(view.closingHour, view.openingHour,
                                                                   view.heightPerMinute, view.zoom)
        scrollResetKey: view.zoom
        animationDuration: 300
        animationEasing: Easing.OutCubic
        headerBorderRadius: view.borderRadius
        onPageChanged: d => { if (view.reportsPageChanges) view.call("onCalendarPageChanged", d) }
        cornerDelegate: Component {
            Item {
                id: corner
                objectName: "weekCorner"
                property date date
                Column {
                    id: cornerColumn
                    anchors.centerIn: parent
                    scale: Math.min(1, corner.width / Math.max(1, implicitWidth), corner.height / Math.max(1, implicitHeight))
                    ThemedText {
                        objectName: "weekCornerLabel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        textStyle: ThemeHelpers.bodySmall
                        color: ThemeHelpers.onPrimaryContainer
                        wrapMode: Text.NoWrap
                        text: "KW"
                    }
                    ThemedText {
                        objectName: "weekCornerNumber"
                        anchors.horizontalCenter: parent.horizontalCenter
                        textStyle: ThemeHelpers.bodySmall
                        color: ThemeHelpers.onPrimaryContainer
                        wrapMode: Text.NoWrap
                        text: String(DateTimeFormatting.isoWeekNumber(corner.date))
                    }
                }
            }
        }
        dayHeaderDelegate: Component {
            DayHead {
                id: head
                // Read again with every notification of the view model (at least once a minute).
                readonly property var tick: view.st
                // Grows with every change of the day's appointments (set by the timeline).
                property int dayRevision: 0
                highlighted: view.sameDay(date, view.selectedDate)
                note: (tick, view.call("noteForDay", date))
                noteAction: function() { view.call("openDayNoteDialog", head.date) }
                markAllAction: (tick, dayRevision, view.call("hasPlannedAppointmentsForDay", date))
                               ? function() { view.call("markAllAppointmentsCompletedForDay", head.date) } : null
                printAction: function() { view.call("printDayPlan", head.date) }
                pendingCount: (tick, dayRevision,
                               view.call("plannedPastAppointmentsCountForDay", date, view.therapistIds) || 0)
                jumpAction: function(d) { view.call("jumpToDate", d) }
            }
        }
        hourLabelDelegate: Component {
            TimeLineElement { compact: view.compact }
        }
        eventDelegate: Component {
            CalendarAppointmentTile {
                property date day
                viewModel: view.viewModel ? view.viewModel : null
                highlightedAppointmentId: view.highlightedAppointmentId
                pixelsPerMinute: view.heightPerMinute
                gridStep: view.slotLength
            }
        }
    }
}
