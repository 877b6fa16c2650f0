import QtQuick
import Halvex

// The day, week or nine-week view for the selected mode; a compact screen shows the week view for
// the nine-week mode from the first frame on.
Item {
    id: root
    objectName: "calendarViewSwitcher"
    property CalendarViewModel viewModel: null
    readonly property var st: viewModel ? viewModel.state : undefined
    property bool compact: false
    property real borderRadius: 0
    property var highlightedAppointmentId: null
    readonly property string selectedMode: st ? st.selectedViewMode : "week"
    readonly property string effectiveMode: compact && selectedMode === "weeks" ? "week" : selectedMode
    readonly property Item view: loader.item
    // The views per mode.
    property Component dayView: defaultDayView
    property Component weekView: defaultWeekView
    property Component weeksView: defaultWeeksView

    Loader {
        id: loader
        anchors.fill: parent
        active: root.viewModel !== null
        sourceComponent: root.effectiveMode === "day" ? root.dayView
                         : root.effectiveMode === "weeks" ? root.weeksView : root.weekView
    }
    Component {
        id: defaultDayView
        CalendarDayView {
            viewModel: root.viewModel
            borderRadius: root.borderRadius
            highlightedAppointmentId: root.highlightedAppointmentId
        }
    }
    Component {
        id: defaultWeekView
        MovariWeekView {
            viewModel: root.viewModel
            borderRadius: root.borderRadius
            highlightedAppointmentId: root.highlightedAppointmentId
        }
    }
    Component {
        id: defaultWeeksView
        MovariMultiWeekView {
            viewModel: root.viewModel
            highlightedAppointmentId: root.highlightedAppointmentId
        }
    }
}
