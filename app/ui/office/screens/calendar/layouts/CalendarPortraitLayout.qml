import QtQuick
import Halvex

// The narrow calendar: the control bar with the expand toggle, the therapist chips, the calendar
// views, the fold-out mini calendar over the top (a quick upward swipe folds it in) and the floating
// toolbar, which moves out of the way while the calendar is scrolled to its end.
Item {
    id: root
    objectName: "calendarPortraitLayout"
    property CalendarViewModel viewModel: null
    readonly property var st: viewModel ? viewModel.state : undefined
    property real screenWidth: Window.width > 0 ? Window.width : width
    property var quickViewAppointmentId: null
    property bool toolbarHidden: false
    readonly property bool expanded: !!st && st.topBarExpanded
    readonly property var therapists: st ? st.therapists : []
    readonly property var selectedIds: st ? st.selectedTherapists.map(t => t.id) : []
    readonly property alias switcher: switcher
    readonly property alias toolbar: toolbar
    readonly property alias foldOut: foldOut

    function expand() { if (viewModel) viewModel.expand() }

    // Vertical scroll updates of the calendar views; horizontal ones leave the toolbar as it is.
    function _onCalendarScroll(maxExtent, offset, vertical) {
        if (!vertical) return
        const distance = Math.max(0, maxExtent - offset)
        const hidden = distance <= 4
        if (hidden !== toolbarHidden) toolbarHidden = hidden
    }

    function _readCalendarScroll() {
        const t = switcher.view ? switcher.view.timeline : null
        if (t) _onCalendarScroll(t.maxScrollOffset, t.scrollOffset, true)
    }

    CalendarControlBar {
        id: controlBar
        x: 8
        y: 8
        width: parent.width - 16
        viewModel: root.viewModel
        screenWidth: root.screenWidth
        compact: true
        expandAction: () => root.expand()
        expanded: root.expanded
        quickViewOpen: false
    }

    Item {
        id: body
        objectName: "calendarPortraitBody"
        anchors { left: parent.left; right: parent.right; top: controlBar.bottom; bottom: parent.bottom }

        Column {
            anchors.fill: parent
            ListView {
                id: chipRow
                objectName: "therapistChipRow"
                visible: root.therapists.length >= 2
                width: parent.width
                height: visible ? 48 : 0
                orientation: ListView.Horizontal
                spacing: 8
                leftMargin: 8
                rightMargin: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.therapists
                delegate: SelectableTherapist {
                    required property var modelData
                    y: 8
                    therapist: modelData
                    fullWidth: false
                    selected: root.selectedIds.indexOf(modelData.id) >= 0
                    selectAction: () => root.viewModel.addTherapistToFilter(modelData.id)
                    deselectAction: () => root.viewModel.removeFromFilter(modelData.id)
                }
            }
            CalendarViewSwitcher {
                id: switcher
                width: parent.width
                height: parent.height - chipRow.height
                viewModel: root.viewModel
                compact: true
                borderRadius: 0
                highlightedAppointmentId: root.quickViewAppointmentId
            }
        }

        Connections {
            target: switcher.view && switcher.view.timeline ? switcher.view.timeline : null
            // Read once the offsets of the shown page are up to date.
            function onScrolled() { Qt.callLater(root._readCalendarScroll) }
        }

        Item {
            id: foldOut
            objectName: "miniCalendarPanel"
            width: parent.width
            height: root.expanded ? panel.height : 0
            clip: true
            Behavior on height { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

            Rectangle {
                id: panel
                width: parent.width
                height: mini.height + 24
                // Square at the top, rounded at the bottom.
                color: ThemeHelpers.secondaryColor
                radius: 24
                Rectangle { width: parent.width; height: parent.radius; color: parent.color }
                MiniCalendar {
                    id: mini
                    objectName: "portraitMiniCalendar"
                    y: 8
                    width: 200
                    anchors.horizontalCenter: parent.horizontalCenter
                    gridHeight: 240
                    viewModel: root.viewModel
                }
                DragHandler {
                    id: swipe
                    target: null
                    xAxis.enabled: false
                    property var samples: []
                    onTranslationChanged: {
                        const now = Date.now()
                        samples = samples.concat([{ t: now, y: translation.y }]).filter(s => now - s.t <= 100)
                    }
                    onActiveChanged: {
                        if (active) {
                            samples = [{ t: Date.now(), y: translation.y }]
                            return
                        }
                        if (samples.length >= 2) {
                            const a = samples[0], b = samples[samples.length - 1]
                            const dt = Math.max(1, b.t - a.t) / 1000
                            if ((b.y - a.y) / dt < -200 && root.expanded) root.expand()
                        }
                        samples = []
                    }
                }
            }
        }

        CalendarFloatingToolbar {
            id: toolbar
            width: parent.width
            viewModel: root.viewModel
            portrait: true
            screenWidth: root.screenWidth
            y: parent.height - height + (root.toolbarHidden ? 1.5 * height : 0)
            enabled: !root.toolbarHidden
            Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        }
    }
}
