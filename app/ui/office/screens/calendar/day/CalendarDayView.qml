import QtQuick
import QtQuick.Window
import Halvex

// The calendar's day view: one day per page in therapist columns under the day's title, scaled to
// the available height and zoomed by the practice's default appointment length.
Item {
    id: view
    objectName: "calendarDayView"

    // The calendar's view model: its state gives the defaults below, its operations the actions.
    property CalendarViewModel viewModel: null
    readonly property var st: viewModel ? viewModel.state : undefined

    property date date: st ? st.selectedDate : new Date()
    property int openingHour: st ? st.openingHour : 7
    property int closingHour: st ? st.closingHour : 18
    property int slotLength: st ? st.slotLength : 60
    property int appointmentDurationMinutes: st ? st.appointmentDurationMinutes : 60
    property real borderRadius: 0
    property var highlightedAppointmentId: null
    // Maps with id; the columns follow the ids in ascending order.
    property var therapists: st ? st.selectedTherapists : []
    property var postalCode: viewModel ? viewModel.officeZip : undefined
    property date minDate: CalendarViewRules.pastFloor()

    readonly property bool narrow: view.Window.width > 0 && view.Window.width < 700
    readonly property real zoom: CalendarViewRules.zoom(appointmentDurationMinutes)
    readonly property real heightPerMinute: CalendarViewRules.heightPerMinute(height, 90, openingHour, closingHour,
                                                                              appointmentDurationMinutes)
    readonly property var therapistIds: CalendarViewRules.sortedTherapistIds(therapists)
    readonly property alias timeline: timeline

    function call(name) {
        const vm = viewModel
        if (!vm || typeof vm[name] !== "function") return undefined
        return vm[name].apply(vm, Array.prototype.slice.call(arguments, 1))
    }

    Component.onCompleted: if (viewModel && viewModel.keys) viewModel.keys.dayTimeline = timeline
    Component.onDestruction: {
        if (viewModel && viewModel.keys && viewModel.keys.dayTimeline === timeline) viewModel.keys.dayTimeline = null
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    CalendarTimelineStore {
        id: eventStore
        viewModel: view.viewModel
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
            showWeekends: false
            neighbourHolidays: false
        }
    }

    TimelineCalendarView {
        id: timeline
        objectName: "dayTimeline"
        anchors.fill: parent
        store: eventStore
        dayBackgroundDelegate: slotLayerComponent
        daysPerPage: 1
        includeWeekends: true
        showDaySeparatorOvershoot: false
        initialDate: view.date
        minDate: view.minDate
        startHour: view.openingHour
        endHour: view.closingHour
        heightPerMinute: view.heightPerMinute
        timeColumnWidth: view.Window.width > 0 && view.Window.width < 800 ? 40 : 73
        headerHeight: 90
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
        onPageChanged: d => view.call("onCalendarPageChanged", d)
        dayHeaderDelegate: Component {
            DayTitle {
                id: title
                // Read again with every notification of the view model (at least once a minute).
                readonly property var tick: view.st
                // Grows with every change of the day's appointments (set by the timeline).
                property int dayRevision: 0
                note: (tick, view.call("noteForDay", date))
                noteAction: function() { view.call("openDayNoteDialog", title.date) }
                markAllAction: (tick, dayRevision, view.call("hasPlannedAppointmentsForDay", date))
                               ? function() { view.call("markAllAppointmentsCompletedForDay", title.date) } : null
                printAction: function() { view.call("printDayPlan", title.date) }
                pendingCount: (tick, dayRevision,
                               view.call("plannedPastAppointmentsCountForDay", date, view.therapistIds) || 0)
            }
        }
        hourLabelDelegate: Component {
            TimeLineElement { compact: false }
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
