import QtQuick
import Halvex

// The paging day-and-week time grid: one day or one week (from Monday) per page, day columns under a
// frosted header row, hour labels at the left, hour and sub-hour lines, the events of each day placed by
// the store's layout and an optional current-time line. Generic over the payload: the host gives a
// store facade and delegate components.
//
// Delegates (created with these initial properties):
// - cornerDelegate (optional; selects the fixed-height header): date
// - dayHeaderDelegate: date
// - hourLabelDelegate: dateTime
// - dayBackgroundDelegate (optional): date, width, height, heightPerMinute
// - eventDelegate: day, event (a map with top, height, left, right, day, start, end, title,
//   description, payload, hasPayload)
// Day headers and day columns are rebuilt only when their day's notifier fires (a header with a
// `dayRevision` property is given the day's revision instead).
Item {
    id: view

    property TimelineStoreFacade store: null
    property int daysPerPage: 1
    // Seven-day pages begin on Monday; false: on minDate and every seven days from it.
    property bool alignWeeksToMonday: true
    property color backgroundColor: "white"
    property bool includeWeekends: true
    property bool showDaySeparatorOvershoot: false
    property date initialDate: new Date()
    property date minDate: new Date()
    // A date, or undefined for five years after the initial date.
    property var maxDate: undefined
    property int startHour: 8
    property int endHour: 18
    property real heightPerMinute: 1
    property real timeColumnWidth: 73
    property real headerHeight: 90
    property Component cornerDelegate: null
    property Component dayHeaderDelegate: null
    property Component hourLabelDelegate: null
    property Component dayBackgroundDelegate: null
    property Component eventDelegate: null
    property int animationDuration: 300
    property int animationEasing: Easing.OutCubic
    // False: pages move by program only.
    property bool pagingInteractive: true
    property bool scrollInteractive: true
    property bool showLiveTimeLine: false
    property color liveTimeLineColor: ThemeHelpers.primaryColor
    property color subLineColor: "#F4F4F4"
    property int linesPerHour: 1
    property real initialScrollOffset: 0
    // A new value jumps every page back to initialScrollOffset.
    property var scrollResetKey: undefined
    property real headerBorderRadius: 0

    // The anchor date of the page the user or the program settled on.
    signal pageChanged(date date)
    // The shown page's vertical offset changed.
    signal scrolled()

    readonly property date currentDate: _currentDate
    readonly property int currentPage: pages.currentIndex
    readonly property int pageCount: pager.pageCount
    // The header height measured after the frame (without a corner cell), -1 while unknown.
    readonly property real measuredHeaderHeight: _headerHeight
    readonly property real hours: Math.max(0, endHour - startHour)
    readonly property real totalHeight: hours * 60 * heightPerMinute
    readonly property real hourHeight: 60 * heightPerMinute
    readonly property color gridColor: ThemeHelpers.outlineVariant
    // The shown page's vertical scroll position.
    readonly property real scrollOffset: _shownScroller ? _shownScroller.contentY : initialScrollOffset
    readonly property real maxScrollOffset: _shownScroller ? Math.max(0, _shownScroller.contentHeight - _shownScroller.height) : 0

    property date _currentDate
    property real _headerHeight: -1
    property bool _alive: true
    property bool _started: false
    property var _seenResetKey: undefined
    property var _scrollers: []
    property real _lastOffset: NaN
    readonly property Flickable _shownScroller: pages.currentItem ? pages.currentItem.scroller : null

    // Moves to the page of the date with the view's animation.
    function animateToDate(d) {
        if (!pages.width || pager.pageCount <= 0) return
        const target = pager.pageIndexFor(d)
        pageMove.stop()
        pageMove.targetPage = target
        // The target's position as the list places it (its origin moves when pages come and go at the front).
        const from = pages.contentX
        pages.positionViewAtIndex(target, ListView.Beginning)
        const to = pages.contentX
        pages.contentX = from
        pageMove.from = from
        pageMove.to = to
        _alignHiddenPages()
        if (from === to) {
            _settle(target)
            return
        }
        pageMove.start()
    }
    // Sets the shown page's vertical offset (clamped into its extent).
    function jumpScrollTo(y) {
        if (_shownScroller) _shownScroller.contentY = _clampOffset(_shownScroller, y)
    }

    function _clampOffset(scroller, y) {
        return Math.max(0, Math.min(y, scroller.contentHeight - scroller.height))
    }
    function _visibleDays(pageDate) {
        const out = []
        for (let i = 0; i < daysPerPage; ++i) {
            const d = new Date(pageDate.getFullYear(), pageDate.getMonth(), pageDate.getDate() + i)
            const wd = d.getDay()
            if (includeWeekends || (wd !== 0 && wd !== 6)) out.push(d)
        }
        return out
    }
    function _sameDay(a, b) {
        return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
    }
    function _settle(index) {
        if (index < 0 || index >= pager.pageCount) return
        const d = pager.dateForPage(index)
        if (_sameDay(d, _currentDate)) return
        _currentDate = d
        pageChanged(d)
    }
    // A page built later starts at the offset of a page already there.
    function _attach(scroller) {
        const list = _scrollers.slice()
        const first = list.length > 0 ? list[0] : null
        const y = first ? first.contentY : (isNaN(_lastOffset) ? initialScrollOffset : _lastOffset)
        list.push(scroller)
        _scrollers = list
        scroller.contentY = _clampOffset(scroller, y)
    }
    // Pages the list built ahead (off screen) take the shown page's offset when paging starts, as if
    // they were built then.
    function _alignHiddenPages() {
        const shown = _shownScroller
        if (!shown) return
        for (const s of _scrollers)
            if (s !== shown) s.contentY = _clampOffset(s, shown.contentY)
    }
    function _detach(scroller) {
        const list = _scrollers.filter(s => s !== scroller)
        // When the last page goes (a rebuild of the pages), the next one takes its offset.
        if (list.length === 0) _lastOffset = scroller.contentY
        _scrollers = list
    }
    function _reportHeaderHeight(h, rowWidth) {
        // A row without headers (no visible day) keeps the height known; a page built before the list
        // had its size measures nothing.
        if (h <= 0 || h === _headerHeight || rowWidth !== pages.width || rowWidth <= 1) return
        // One call per frame with the latest height (callLater keeps one pending call per function).
        Qt.callLater(_applyHeaderHeight, h)
    }
    function _applyHeaderHeight(h) {
        if (_alive && h !== _headerHeight) _headerHeight = h
    }
    function _resetScroll() {
        if (!view || !view._alive) return
        for (const s of _scrollers)
            if (s.height > 0) s.contentY = _clampOffset(s, initialScrollOffset)
        _lastOffset = NaN
    }
    function _realign() {
        if (!view || !view._alive || !pages.width) return
        const target = pager.pageIndexFor(_currentDate)
        const shown = Math.round((pages.contentX - pages.originX) / pages.width)
        if (shown !== target) {
            pageMove.stop()
            pages.positionViewAtIndex(target, ListView.Beginning)
        }
        if (pages.currentIndex !== target) pages.currentIndex = target
    }

    Component.onCompleted: {
        _seenResetKey = scrollResetKey
        _started = true
        _currentDate = pager.clampAnchor(initialDate)
        const start = pager.pageIndexFor(_currentDate)
        pages.positionViewAtIndex(start, ListView.Beginning)
        pages.currentIndex = start
    }
    Component.onDestruction: _alive = false
    onScrollResetKeyChanged: {
        // Only a new value counts, and only after the start.
        if (!_started || scrollResetKey === _seenResetKey) return
        _seenResetKey = scrollResetKey
        Qt.callLater(_resetScroll)
    }

    TimelinePager {
        id: pager
        daysPerPage: view.daysPerPage
        alignToMonday: view.alignWeeksToMonday
        minDate: view.minDate
        maxDate: view.maxDate === undefined || view.maxDate === null ? new Date(NaN) : view.maxDate
        initialDate: view.initialDate
        onRangeChanged: {
            view._currentDate = pager.clampAnchor(view._currentDate)
            Qt.callLater(view._realign)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: view.backgroundColor
    }

    ListView {
        id: pages
        objectName: "timelinePages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        interactive: view.pagingInteractive
        cacheBuffer: 0
        reuseItems: false
        // The page built ahead (the neighbour touching the view's edge) is left out of the start's first
        // frame; the next frame builds it.
        displayMarginBeginning: AppValues.startFramePending ? -1 : 0
        displayMarginEnd: AppValues.startFramePending ? -1 : 0
        clip: true
        model: pager
        // No current page until the start below sets the shown one: a list that completes with the
        // default index makes the range's first page as its current one and drops it again then.
        currentIndex: -1
        onMovementStarted: view._alignHiddenPages()
        onMovementEnded: view._settle(currentIndex)
        delegate: Page {}
    }

    NumberAnimation {
        id: pageMove
        property int targetPage: 0
        target: pages
        property: "contentX"
        duration: view.animationDuration
        easing.type: view.animationEasing
        onFinished: {
            pages.currentIndex = pageMove.targetPage
            view._settle(pageMove.targetPage)
        }
    }

    // One day's header. Whenever the day's notifier fires, a header with a `dayRevision` property is
    // given the day's revision (its bindings that read the day read it too); any other is rebuilt.
    component DayHeader: CalendarDelegateSlot {
        id: header
        required property date date
        component: view.dayHeaderDelegate
        props: ({ date: header.date })
        TimelineDay {
            id: headerDay
            store: view.store
            date: header.date
            onDayChanged: {
                if (header.object && "dayRevision" in header.object) header.object.dayRevision = headerDay.revision
                else header.rebuild()
            }
        }
    }

    component DayColumn: Item {
        id: column
        required property date date
        readonly property alias day: dayModel
        TimelineDay {
            id: dayModel
            store: view.store
            date: column.date
            layout: true
            columnWidth: column.width
            columnHeight: column.height
            startHour: view.startHour
            endHour: view.endHour
            heightPerMinute: view.heightPerMinute
        }
        CalendarDelegateSlot {
            width: column.width
            height: column.height
            component: view.dayBackgroundDelegate
            props: ({ date: column.date, width: column.width, height: column.height,
                      heightPerMinute: view.heightPerMinute })
        }
        // The events clip to the column's width (a day above and below it stay drawn, for an event
        // resized past the grid), so that the hover sent at every frame passes over the columns away
        // from the pointer instead of visiting each of their events.
        Item {
            objectName: "timelineEventArea"
            y: -column.height
            width: column.width
            height: 3 * column.height
            clip: true
            // The faces of the column's tiles, drawn as one picture below them (it places itself).
            TileCanvas {
                id: faces
                objectName: "timelineTileFaces"
            }
            Item {
                objectName: "timelineEvents"
                y: column.height
                width: column.width
                height: column.height
                Repeater {
                    model: dayModel.positioned
                    delegate: CalendarDelegateSlot {
                        required property var modelData
                        x: modelData.left
                        y: modelData.top
                        width: Math.max(0, column.width - modelData.left - modelData.right)
                        height: modelData.height
                        component: view.eventDelegate
                        props: ({ day: column.date, event: modelData })
                        optionalProps: ({ faceCanvas: faces })
                    }
                }
            }
        }
    }

    component LiveLine: Item {
        id: live
        objectName: "timelineLiveLine"
        property var days: []
        property date now: TimelineClock.now()
        readonly property int minute: now.getHours() * 60 + now.getMinutes()
        readonly property bool shown: days.some(d => view._sameDay(d, now))
                                      && minute >= view.startHour * 60 && minute <= view.endHour * 60
        // Takes the clock's time; the line moves only when the minute changed.
        function tick() {
            const n = TimelineClock.now()
            if (n.getHours() !== now.getHours() || n.getMinutes() !== now.getMinutes() || !view._sameDay(n, now))
                now = n
        }
        Timer {
            interval: 30000
            repeat: true
            running: true
            onTriggered: live.tick()
        }
        TimelineLiveLinePainter {
            visible: live.shown
            y: -8
            width: live.width
            height: live.height + 16
            lineX: view.timeColumnWidth
            lineY: (live.minute - view.startHour * 60) * view.heightPerMinute + 8
            color: view.liveTimeLineColor
        }
    }

    component Page: Item {
        id: page
        required property var pageDate
        required property int index
        readonly property var days: view._visibleDays(pageDate)
        readonly property real dayWidth: days.length > 0 ? (width - view.timeColumnWidth) / days.length : 0
        readonly property bool fixedHeader: view.cornerDelegate !== null
        readonly property real topInset: fixedHeader ? view.headerHeight + 1
                                                     : (view._headerHeight >= 0 ? view._headerHeight : view.headerHeight)
        readonly property alias scroller: scroller
        objectName: "timelinePage"
        // Never zero: the list is filled before its anchors apply, and pages without width would all
        // fit into it.
        width: Math.max(1, pages.width)
        height: pages.height
        // Pages built ahead off screen are not drawn.
        visible: x + width > pages.contentX && x < pages.contentX + pages.width

        Flickable {
            id: scroller
            objectName: "timelineScroller"
            anchors.fill: parent
            contentWidth: width
            contentHeight: page.topInset + view.totalHeight
            interactive: view.scrollInteractive
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            clip: true
            onContentYChanged: if (page.ListView.isCurrentItem) view.scrolled()
            Component.onCompleted: view._attach(scroller)
            Component.onDestruction: view._detach(scroller)

            Item {
                id: content
                objectName: "timelineContent"
                y: page.topInset
                width: page.width
                height: view.totalHeight

                TimelineGridPainter {
                    objectName: "timelineGrid"
                    anchors.fill: parent
                    timeColumnWidth: view.timeColumnWidth
                    dayWidth: page.dayWidth
                    dayCount: page.days.length
                    hourHeight: view.hourHeight
                    hours: view.hours
                    hourLineColor: view.gridColor
                    subLineColor: view.subLineColor
                    linesPerHour: view.linesPerHour
                }
                Repeater {
                    model: page.days
                    delegate: DayColumn {
                        required property int index
                        required property var modelData
                        objectName: "timelineDayColumn"
                        date: modelData
                        x: view.timeColumnWidth + index * page.dayWidth
                        width: page.dayWidth
                        height: view.totalHeight
                        // Its own layer: a change of one day repaints one column. (The software renderer
                        // loses the list's clip after a layer, and repaints only what changed anyway.)
                        layer.enabled: width > 0 && height > 0 && GraphicsInfo.api !== GraphicsInfo.Software
                    }
                }
                Item {
                    width: view.timeColumnWidth
                    height: view.totalHeight
                    Repeater {
                        model: Math.max(0, view.endHour - view.startHour - 1)
                        delegate: CalendarDelegateSlot {
                            required property int index
                            readonly property int hour: view.startHour + 1 + index
                            x: 0
                            width: view.timeColumnWidth
                            y: (hour - view.startHour) * view.hourHeight - 10
                            fillHeight: false
                            height: implicitHeight
                            component: view.hourLabelDelegate
                            props: ({ dateTime: new Date(page.pageDate.getFullYear(), page.pageDate.getMonth(),
                                                         page.pageDate.getDate(), hour, 0) })
                        }
                    }
                }
                Loader {
                    anchors.fill: parent
                    active: view.showLiveTimeLine
                    sourceComponent: Component { LiveLine { days: page.days } }
                }
            }
        }

        BarBlurred {
            id: headerBar
            objectName: "timelineHeaderBar"
            width: page.width
            color: ThemeHelpers.primaryContainer
            // Translucent over the blurred tiles where the renderer blurs the backdrop item (GPU); the
            // software renderer's own blur is too faint for tiles under the heads: nearly opaque there.
            alpha: GraphicsInfo.api === GraphicsInfo.Software ? 235 : 150
            blurRadius: 3
            cornerRadius: view.headerBorderRadius
            backdrop: scroller
            backdropColor: view.backgroundColor
            barHeight: page.fixedHeader ? view.headerHeight + 1 : -1

            Loader {
                active: page.fixedHeader
                sourceComponent: Component {
                    Column {
                        width: page.width
                        Row {
                            height: view.headerHeight
                            CalendarDelegateSlot {
                                width: view.timeColumnWidth
                                height: view.headerHeight
                                component: view.cornerDelegate
                                props: ({ date: page.days.length > 0 ? page.days[0] : page.pageDate })
                            }
                            Repeater {
                                model: page.days
                                delegate: DayHeader {
                                    required property var modelData
                                    date: modelData
                                    width: page.dayWidth
                                    height: view.headerHeight
                                }
                            }
                        }
                        Rectangle {
                            width: page.width
                            height: 1
                            color: view.gridColor
                        }
                    }
                }
            }
            Loader {
                active: !page.fixedHeader
                sourceComponent: Component {
                    Row {
                        objectName: "timelineMeasuredHeader"
                        width: page.width
                        onHeightChanged: view._reportHeaderHeight(height, width)
                        Component.onCompleted: view._reportHeaderHeight(height, width)
                        Repeater {
                            model: page.days
                            delegate: DayHeader {
                                required property var modelData
                                date: modelData
                                width: page.days.length > 0 ? page.width / page.days.length : 0
                                fillHeight: false
                                height: implicitHeight
                            }
                        }
                    }
                }
            }
        }

        TimelineOvershootPainter {
            objectName: "timelineOvershoot"
            visible: view.showDaySeparatorOvershoot && page.days.length > 1
            y: page.topInset - 14
            width: page.width
            height: 14
            timeColumnWidth: view.timeColumnWidth
            dayWidth: page.dayWidth
            dayCount: page.days.length
            color: view.gridColor
        }
    }
}
