import QtQuick
import Halvex

// The planner's coming weeks as a grid of one-week timelines that flow left to right, then top to
// bottom, 16 px apart; only the rows in sight are built. The page's controls scroll along above the
// grid (`header`), the load button below it. Signals carry date-times; a tap carries the prescription
// id of its plan (null for the active plan).
Item {
    id: root
    objectName: "multiWeekView"

    property int weekCount: 0
    property PlannerPreviewStore store: null
    property int openingHour: 7
    property int closingHour: 18
    property var therapist: null
    property var selectedTherapists: []
    property var allTherapists: []
    property int durationMinutes: 60
    property int stepMinutes: 15
    property bool showWeekends: false
    property bool canLoadMore: true
    property var columnPlans: []
    property string postalCode: ""
    property string schedulingMode: "fixed"
    property color canvasColor: ThemeHelpers.canvasColor
    // Above the weeks, scrolling with them.
    property Component header: null
    // Space kept free above the header and below the footer (bars lying over the view).
    property real topInset: 0
    property real bottomInset: 0
    // How far the weeks are pushed down (the planner moves them below the drop-zone bar).
    property real weeksShift: 0

    signal slotTapped(date start, date end, var prescriptionId)
    signal removed(date start, date end)
    signal rescheduled(date oldStart, date oldEnd, date newStart, date newEnd)
    signal loadMoreRequested()

    readonly property var grid: FinderCalendarRules.weekGrid(width, showWeekends, openingHour, closingHour,
                                                             durationMinutes, weekCount)
    readonly property alias list: list
    // The top of the weeks in the view's coordinates (below the header while it is in sight).
    readonly property real weeksTop: list.headerItem ? list.headerItem.y + list.headerItem.height - list.contentY : 0

    ListView {
        id: list
        objectName: "multiWeekList"
        anchors.fill: parent
        clip: true
        topMargin: root.topInset
        bottomMargin: root.bottomInset
        model: root.grid.rows
        spacing: kGap
        readonly property real kGap: 16
        boundsBehavior: Flickable.StopAtBounds
        // No current row: the list must not scroll the header away to show one.
        currentIndex: -1
        highlightFollowsCurrentItem: false
        cacheBuffer: Math.max(0, root.grid.boxHeight)
        // Until the user scrolls, the view stays at its top (the header grows while the page fills).
        property bool userMoved: false
        function showTop() { if (!userMoved) contentY = originY - topMargin }
        onMovementStarted: userMoved = true
        onOriginYChanged: Qt.callLater(showTop)
        onCountChanged: Qt.callLater(showTop)
        Component.onCompleted: Qt.callLater(showTop)
        header: Item {
            width: list.width
            height: headerLoader.height
            onHeightChanged: Qt.callLater(list.showTop)
            Loader {
                id: headerLoader
                width: parent.width
                sourceComponent: root.header
            }
        }
        delegate: Item {
            id: row
            required property int index
            objectName: "multiWeekRow"
            width: list.width
            height: root.grid.boxHeight
            transform: Translate { y: root.weeksShift }
            Row {
                spacing: list.kGap
                Repeater {
                    model: Math.max(0, Math.min(root.grid.perRow, root.weekCount - row.index * root.grid.perRow))
                    delegate: FinderWeekBox {
                        required property int index
                        weeks: root
                        weekIndex: row.index * root.grid.perRow + index
                        width: root.grid.boxWidth
                        height: root.grid.boxHeight
                    }
                }
            }
        }
        footer: Item {
            width: list.width
            height: root.canLoadMore ? 72 : 24
            ButtonOutlined {
                objectName: "loadMoreWeeks"
                visible: root.canLoadMore
                anchors.centerIn: parent
                label: "Weitere Wochen laden"
                icon: 0xE5CF
                pressAction: () => root.loadMoreRequested()
            }
        }
    }
}
