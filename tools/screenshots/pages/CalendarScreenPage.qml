import QtQuick
import Halvex
import HalvexSamples

// The calendar screen over the sample practice's view model; `screenWidth` 0 takes the window's.
Item {
    id: page
    property string kind: "week"
    property bool ready: false
    property real screenWidth: 0
    readonly property SampleCalendar calendar: calendar
    readonly property Item screen: loader.item

    SampleCalendar { id: calendar }

    Loader {
        id: loader
        anchors.fill: parent
        active: page.ready && calendar.viewModel !== null
        sourceComponent: CalendarScreen {
            viewModel: calendar.viewModel
            screenWidth: page.screenWidth > 0 ? page.screenWidth : (Window.width > 0 ? Window.width : width)
        }
    }

    DialogLayer {}
}
