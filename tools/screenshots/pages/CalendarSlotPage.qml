import QtQuick
import Halvex
import HalvexSamples

// The calendar's week view over the sample practice, for the slot layer's pictures.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property bool ready: false
    readonly property SampleCalendar calendar: calendar

    SampleCalendar { id: calendar }

    Loader {
        objectName: "slotWeekLoader"
        anchors.fill: parent
        anchors.margins: 8
        active: page.ready && calendar.viewModel !== null
        sourceComponent: Component {
            MovariWeekView { viewModel: calendar.viewModel; borderRadius: 16 }
        }
    }
}
