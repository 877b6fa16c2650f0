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
    // The views per mode; without one, the day and nine-week views load by address when first shown
    // (the start shows the week view).
    property Component dayView: null
    property Component weekView: defaultWeekView
    property Component weeksView: null

    property string _address: ""
    function _show() {
        if (!viewModel) {
            _address = ""
            loader.source = ""
            loader.sourceComponent = null
            return
        }
        const mode = effectiveMode
        const component = mode === "day" ? dayView : mode === "weeks" ? weeksView : weekView
        if (component) {
            if (!_address && loader.sourceComponent === component) return
            if (_address) {
                _address = ""
                loader.source = ""
            }
            loader.sourceComponent = component
            return
        }
        const address = String(Qt.resolvedUrl(mode === "day" ? "../day/CalendarDayView.qml"
                                                              : "../week/MovariMultiWeekView.qml"))
        if (_address === address) return
        _address = address
        const props = { viewModel: viewModel, highlightedAppointmentId: highlightedAppointmentId }
        if (mode === "day") props.borderRadius = borderRadius
        loader.sourceComponent = null
        loader.setSource(address, props)
    }
    onViewModelChanged: _show()
    onEffectiveModeChanged: _show()
    onDayViewChanged: _show()
    onWeekViewChanged: _show()
    onWeeksViewChanged: _show()
    Component.onCompleted: _show()

    Loader {
        id: loader
        anchors.fill: parent
        // A view loaded by address follows the switcher as the components' views do.
        onLoaded: {
            if (!root._address) return
            item.viewModel = Qt.binding(() => root.viewModel)
            item.highlightedAppointmentId = Qt.binding(() => root.highlightedAppointmentId)
            if ("borderRadius" in item) item.borderRadius = Qt.binding(() => root.borderRadius)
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
}
