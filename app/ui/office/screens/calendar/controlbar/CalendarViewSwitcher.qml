import QtQuick
import Halvex

// The day, week or nine-week view for the selected mode; a compact screen shows the week view for
// the nine-week mode from the first frame on.
Item {
    id: root
    objectName: "calendarViewSwitcher"
    property var viewModel: null
    readonly property var st: viewModel ? viewModel.state : undefined
    property bool compact: false
    property real borderRadius: 0
    property var highlightedAppointmentId: null
    readonly property string selectedMode: st ? st.selectedViewMode : "week"
    readonly property string effectiveMode: compact && selectedMode === "weeks" ? "week" : selectedMode
    readonly property Item view: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        active: root.viewModel !== null
        sourceComponent: root.effectiveMode === "day" ? dayView : root.effectiveMode === "weeks" ? weeksView : weekView
    }
    Component {
        id: dayView
        CalendarDayView {
            viewModel: root.viewModel
            borderRadius: root.borderRadius
            highlightedAppointmentId: root.highlightedAppointmentId
        }
    }
    Component {
        id: weekView
        MovariWeekView {
            viewModel: root.viewModel
            borderRadius: root.borderRadius
            highlightedAppointmentId: root.highlightedAppointmentId
        }
    }
    Component {
        id: weeksView
        MovariMultiWeekView {
            viewModel: root.viewModel
            highlightedAppointmentId: root.highlightedAppointmentId
        }
    }
}
