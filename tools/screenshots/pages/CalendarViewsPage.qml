import QtQuick
import Halvex
import HalvexSamples

// The calendar's day, week or nine-week view over the sample practice's view model.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property string kind: "week"
    property bool ready: false
    readonly property SampleCalendar calendar: calendar

    SampleCalendar { id: calendar }

    Loader {
        anchors.fill: parent
        anchors.margins: 8
        active: page.ready && calendar.viewModel !== null
        sourceComponent: page.kind === "day" ? dayView : page.kind === "weeks" ? weeksView : weekView
    }
    Component {
        id: dayView
        CalendarDayView { viewModel: calendar.viewModel; borderRadius: 16 }
    }
    Component {
        id: weekView
        MovariWeekView { viewModel: calendar.viewModel; borderRadius: 16 }
    }
    Component {
        id: weeksView
        MovariMultiWeekView { viewModel: calendar.viewModel }
    }
}
