import QtQuick
import QtQuick.Window
import Halvex

// The practice calendar: the portrait layout below 1250 wide or in portrait, the landscape layout
// with the sidebar otherwise, and over both the drop zones that slide in while a tile is dragged.
// The layouts reach the views only through the view model's operations.
SystemUiOverlayThemed {
    id: screen
    objectName: "calendarScreen"
    property string routeName: "CalendarRoute"
    property var router: null
    // Given by the caller, or made over the registered services when the screen is created.
    property CalendarViewModel viewModel: null
    property bool ownsViewModel: false
    // The quick view's slots: its panel while one is open, its appointment's id, the x of the opening tap.
    property Component quickViewPanel: viewModel && viewModel.quickViewOpen ? quickViewComponent : null
    property var quickViewAppointmentId: viewModel && viewModel.quickViewOpen ? viewModel.quickViewAppointmentId : null
    property var quickViewAnchorX: viewModel ? viewModel.quickViewAnchorX : undefined

    // The window stands for the screen; tests may set other sizes.
    property real screenWidth: Window.width > 0 ? Window.width : width
    property real screenHeight: Window.height > 0 ? Window.height : height
    readonly property bool narrow: screenHeight > screenWidth || screenWidth < 1250
    readonly property var st: viewModel ? viewModel.state : undefined

    showBackgroundImage: false

    function adjustAfterFrame() {
        if (!viewModel) return
        if (narrow !== viewModel.narrowLayout) viewModel.setNarrowLayout(narrow)
        if (narrow && viewModel.state.selectedViewMode === "weeks") viewModel.setCalendarViewMode("week")
    }
    onNarrowChanged: Qt.callLater(adjustAfterFrame)
    onStChanged: if (narrow && st && st.selectedViewMode === "weeks") Qt.callLater(adjustAfterFrame)
    Component.onCompleted: {
        if (!viewModel) {
            const own = CalendarChrome.createViewModel(screen)
            if (own) {
                viewModel = own
                ownsViewModel = true
            }
        }
        if (viewModel) viewModel.attachContext(screen)
        Qt.callLater(adjustAfterFrame)
    }
    Component.onDestruction: if (viewModel && ownsViewModel) viewModel.dispose()

    Loader {
        id: layout
        objectName: "calendarLayout"
        anchors.fill: parent
        sourceComponent: screen.narrow ? portraitLayout : landscapeLayout
    }
    Component {
        id: portraitLayout
        CalendarPortraitLayout {
            viewModel: screen.viewModel
            screenWidth: screen.screenWidth
            quickViewAppointmentId: screen.quickViewAppointmentId
        }
    }
    Component {
        id: landscapeLayout
        VamorSafeArea {
            CalendarLandscapeLayout {
                anchors.fill: parent
                viewModel: screen.viewModel
                screenWidth: screen.screenWidth
                quickViewPanel: screen.quickViewPanel
                quickViewAppointmentId: screen.quickViewAppointmentId
                quickViewAnchorX: screen.quickViewAnchorX
            }
        }
    }

    Component {
        id: quickViewComponent
        AppointmentQuickViewPanel { viewModel: screen.viewModel }
    }

    CalendarCancelDropZone {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        cancelAction: function(appointmentId) { if (screen.viewModel) screen.viewModel.cancelAppointment(appointmentId) }
    }
}
