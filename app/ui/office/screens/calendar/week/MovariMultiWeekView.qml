import QtQuick
import QtQuick.Controls.Basic
import Halvex

// Nine consecutive weeks side by side in a horizontally scrolling strip, each a one-page compact week
// view of the first selected therapist. Scrolling one week vertically scrolls all nine; a week built
// later starts at the shared offset.
Item {
    id: view
    objectName: "movariMultiWeekView"

    property CalendarViewModel viewModel: null
    readonly property var st: viewModel ? viewModel.state : undefined

    property date selectedDate: st ? st.selectedDate : new Date()
    property bool includeWeekends: viewModel ? viewModel.showWeekends : false
    property int openingHour: st ? st.openingHour : 7
    property int closingHour: st ? st.closingHour : 18
    property int slotLength: st ? st.slotLength : 60
    property int appointmentDurationMinutes: st ? st.appointmentDurationMinutes : 60
    property var therapists: st ? st.selectedTherapists : []
    property var highlightedAppointmentId: null
    property var postalCode: viewModel ? viewModel.officeZip : undefined

    // Only the first selected therapist is shown.
    readonly property var shownTherapists: therapists && therapists.length > 0 ? [therapists[0]] : []
    readonly property date firstMonday: {
        const d = selectedDate
        const back = (d.getDay() + 6) % 7
        return new Date(d.getFullYear(), d.getMonth(), d.getDate() - back)
    }
    // A new selected week builds the nine blocks anew.
    readonly property var mondays: {
        const out = []
        for (let i = 0; i < 9; ++i) out.push(mondayOf(i))
        return out
    }
    readonly property alias strip: strip

    // One slot per week block: its week view while it exists.
    property var weekViews: [null, null, null, null, null, null, null, null, null]
    property bool syncing: false
    property real sharedOffset: 0
    // The block scrollers whose changes are followed.
    property var attached: []
    property bool _alive: true

    function mondayOf(i) {
        return new Date(firstMonday.getFullYear(), firstMonday.getMonth(), firstMonday.getDate() + 7 * i)
    }
    // A block's scroller: the shown page's scroll view of its timeline, or null.
    function scrollerOf(i) {
        const w = weekViews[i]
        return w && w.timeline ? w.timeline._shownScroller : null
    }
    function offsetOf(s) { return s.contentY }
    function jump(s, y) { s.contentY = Math.max(0, Math.min(y, Math.max(0, s.contentHeight - s.height))) }

    function setWeekView(i, w) {
        const list = weekViews.slice()
        list[i] = w
        weekViews = list
        scheduleAttach()
    }
    function clearWeekView(i, w) {
        if (!_alive || weekViews[i] !== w) return
        const list = weekViews.slice()
        list[i] = null
        weekViews = list
    }
    function scheduleAttach() { if (_alive) Qt.callLater(_attachScrollSync) }

    function _attachScrollSync() {
        if (!view || !view._alive) return
        const live = []
        for (let i = 0; i < 9; ++i) {
            const s = scrollerOf(i)
            if (s && attached.indexOf(s) >= 0) live.push(s)
        }
        for (let i = 0; i < 9; ++i) {
            const s = scrollerOf(i)
            if (!s || live.indexOf(s) >= 0) continue
            live.push(s)
            if (Math.abs(offsetOf(s) - sharedOffset) > 0.5) {
                syncing = true
                jump(s, sharedOffset)
                syncing = false
            }
        }
        attached = live
    }
    function _syncScroll(i) {
        if (syncing) return
        const source = scrollerOf(i)
        if (!source || attached.indexOf(source) < 0) return
        syncing = true
        sharedOffset = offsetOf(source)
        for (let j = 0; j < 9; ++j) {
            if (j === i) continue
            const s = scrollerOf(j)
            if (s && Math.abs(offsetOf(s) - sharedOffset) > 0.5) jump(s, sharedOffset)
        }
        syncing = false
    }

    Component.onCompleted: scheduleAttach()
    Component.onDestruction: _alive = false

    ListView {
        id: strip
        objectName: "weekStrip"
        anchors.fill: parent
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: view.mondays
        onContentXChanged: view.scheduleAttach()
        ScrollBar.horizontal: ScrollBar {
            objectName: "weekStripScrollBar"
            policy: ScrollBar.AlwaysOn
            height: 10
            contentItem: Rectangle {
                implicitHeight: 10
                radius: 6
                color: ThemeHelpers.primaryColor
            }
            background: Rectangle {
                implicitHeight: 10
                radius: 6
                color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.15)
            }
        }
        delegate: Item {
            id: block
            objectName: "weekBlock"
            required property int index
            required property var modelData
            readonly property date monday: modelData
            readonly property alias weekView: week
            width: 518
            height: strip.height

            Column {
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.bottomMargin: 4
                Item {
                    width: parent.width
                    height: blockTitle.implicitHeight + 16
                    TextTitleLarge {
                        id: blockTitle
                        objectName: "weekBlockTitle"
                        anchors.centerIn: parent
                        // The title stands on the calendar's dark head.
                        color: ThemeHelpers.onPrimary
                        wrapMode: Text.NoWrap
                        text: CalendarViewRules.weekBlockTitle(block.monday, view.includeWeekends)
                    }
                }
                MovariWeekView {
                    id: week
                    width: parent.width
                    height: parent.height - blockTitle.implicitHeight - 16
                    viewModel: view.viewModel
                    date: block.monday
                    minDate: block.monday
                    maxDate: new Date(block.monday.getFullYear(), block.monday.getMonth(), block.monday.getDate() + 6)
                    selectedDate: view.selectedDate
                    includeWeekends: view.includeWeekends
                    openingHour: view.openingHour
                    closingHour: view.closingHour
                    slotLength: view.slotLength
                    appointmentDurationMinutes: view.appointmentDurationMinutes
                    therapists: view.shownTherapists
                    highlightedAppointmentId: view.highlightedAppointmentId
                    postalCode: view.postalCode
                    borderRadius: 0
                    compact: true
                    isCalendarWeekTimeline: false
                    reportsPageChanges: false
                    Component.onCompleted: view.setWeekView(block.index, week)
                    Component.onDestruction: view.clearWeekView(block.index, week)
                    Connections {
                        target: week.timeline
                        function onScrolled() {
                            view._syncScroll(block.index)
                            view.scheduleAttach()
                        }
                    }
                }
            }
        }
    }
}
