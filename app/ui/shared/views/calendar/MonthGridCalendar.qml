import QtQuick
import Halvex

// A month per page: a row of weekday headers over 4 to 6 week rows from Monday (to Sunday, or to
// Friday without weekends). 480 pages from January twenty years before the initial year; the pages
// move by program only (nextPage, previousPage, animateToMonth).
//
// Delegates (created with these initial properties):
// - dayDelegate: date, isToday, isInMonth
// - weekdayHeaderDelegate: column (0 = Monday)
// or, cheaper, made by the page's Repeaters themselves without a slot around each:
// - directDayDelegate: required modelData ({date, isToday, isInMonth}) and index; it places itself in
//   its parent, which has cellX(column), cellY(row), cellWidth, cellHeight and columns; dayCellAt()
//   finds it
// - directWeekdayDelegate: required index (0 = Monday); as wide as its parent's cellWidth
Item {
    id: grid

    property date initialDate: new Date()
    property bool includeWeekends: true
    property Component dayDelegate: null
    property Component weekdayHeaderDelegate: null
    property Component directDayDelegate: null
    property Component directWeekdayDelegate: null
    property int animationDuration: 300
    property int animationEasing: Easing.OutCubic

    // The first day of the month shown after each page change.
    signal monthChanged(date firstDay)

    readonly property int pageCount: MonthGridRules.pageCount
    readonly property int currentPage: pages.currentIndex
    readonly property date shownMonth: MonthGridRules.monthForPage(_minMonth, pages.currentIndex)
    readonly property int columns: includeWeekends ? 7 : 5

    // Fixed at creation: a later initial date does not move the grid.
    property date _minMonth
    property bool _alive: true

    function nextPage() { _animateTo(pages.currentIndex + 1) }
    function previousPage() { _animateTo(pages.currentIndex - 1) }
    function animateToMonth(d) { _animateTo(MonthGridRules.pageIndexFor(_minMonth, d)) }
    // The direct day cell whose tapArea (an item of it, else the cell itself) is under a point of the
    // grid, the one made last where two overlap; else null.
    function dayCellAt(px, py) {
        const page = pages.itemAt(pages.contentX + px, pages.contentY + py)
        if (!page || !page.dayCells) return null
        const cells = page.dayCells.children
        for (let i = cells.length - 1; i >= 0; --i) {
            const c = cells[i]
            const area = c.tapArea || c
            const p = area.mapFromItem(grid, px, py)
            if (c.visible && p.x >= 0 && p.x < area.width && p.y >= 0 && p.y < area.height) return c
        }
        return null
    }
    // Whether the shown page has its direct day cells.
    function hasDayCells() {
        const page = pages.currentItem
        return !!page && page.dayCellCount > 0
    }

    function _animateTo(page) {
        const target = Math.max(0, Math.min(pageCount - 1, page))
        if (!pages.width) return
        pageMove.stop()
        pageMove.targetPage = target
        pageMove.from = pages.contentX
        pageMove.to = pages.originX + target * pages.width
        if (pageMove.from === pageMove.to) {
            _settle(target)
            return
        }
        pageMove.start()
    }
    function _settle(page) {
        if (pages.currentIndex !== page) pages.currentIndex = page
        if (page === _reported) return
        _reported = page
        monthChanged(MonthGridRules.monthForPage(_minMonth, page))
    }
    property int _reported: -1

    property int _startPage: 0
    Component.onCompleted: {
        const first = MonthGridRules.minMonth(initialDate)
        _startPage = MonthGridRules.pageIndexFor(first, initialDate)
        _reported = _startPage
        _minMonth = first
    }
    Component.onDestruction: _alive = false
    // A resize keeps the page shown.
    onWidthChanged: Qt.callLater(function() {
        if (!grid || !grid._alive || !pages.width) return
        if (!pageMove.running) pages.positionViewAtIndex(pages.currentIndex, ListView.Beginning)
    })

    ListView {
        id: pages
        objectName: "monthPages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 0
        interactive: false
        cacheBuffer: 0
        // The page built ahead (the neighbour touching the view's edge) is left out of the start's first
        // frame; the next frame builds it.
        displayMarginBeginning: AppValues.startFramePending ? -1 : 0
        displayMarginEnd: AppValues.startFramePending ? -1 : 0
        clip: true
        // The pages are made once the view has a width: without one, it would make a page for every
        // width of the view it fills, all of them at once.
        property bool sized: false
        onWidthChanged: if (width > 0) sized = true
        model: grid._minMonth.getTime() && sized ? grid.pageCount : 0
        // The view opens on the start page once its pages exist. The pages it makes at its beginning
        // before that stay empty: a page has its days only near the current page, or while the pages move.
        property bool ready: false
        onModelChanged: {
            if (count === 0 || ready) return
            currentIndex = grid._startPage
            ready = true
            positionViewAtIndex(currentIndex, ListView.Beginning)
        }
        delegate: Item {
            id: page
            required property int index
            readonly property date month: MonthGridRules.monthForPage(grid._minMonth, index)
            readonly property bool filled: pages.ready && (pageMove.running || Math.abs(index - pages.currentIndex) <= 1)
            readonly property int rows: MonthGridRules.rowCount(month)
            readonly property var cells: filled ? MonthGridRules.cells(month, grid.includeWeekends, TimelineClock.now()) : []
            readonly property real cellWidth: width / grid.columns
            width: pages.width
            height: pages.height

            readonly property Item dayCells: grid.directDayDelegate ? cellArea : null
            readonly property int dayCellCount: cellRepeater.count

            Component {
                id: headerSlot
                CalendarDelegateSlot {
                    required property int index
                    width: page.cellWidth
                    fillHeight: false
                    height: implicitHeight
                    component: grid.weekdayHeaderDelegate
                    props: ({ column: index })
                }
            }
            Row {
                id: headerRow
                width: page.width
                readonly property real cellWidth: page.cellWidth
                Repeater {
                    model: page.filled ? grid.columns : 0
                    delegate: grid.directWeekdayDelegate ? grid.directWeekdayDelegate : headerSlot
                }
            }
            Grid {
                objectName: "monthGridCells"
                y: headerRow.height
                columns: grid.columns
                readonly property real cellHeight: page.rows > 0 ? (page.height - headerRow.height) / page.rows : 0
                Repeater {
                    model: grid.directDayDelegate ? [] : page.cells
                    delegate: CalendarDelegateSlot {
                        required property var modelData
                        width: page.cellWidth
                        height: parent.cellHeight
                        component: grid.dayDelegate
                        props: ({ date: modelData.date, isToday: modelData.isToday, isInMonth: modelData.isInMonth })
                    }
                }
            }
            Item {
                id: cellArea
                objectName: "monthDayCells"
                y: headerRow.height
                width: page.width
                height: page.height - y
                readonly property int columns: grid.columns
                readonly property real cellWidth: page.cellWidth
                readonly property real cellHeight: page.rows > 0 ? height / page.rows : 0
                // Summed cell by cell, as a Grid places its cells.
                function cellX(column) { let x = 0; for (let i = 0; i < column; ++i) x += cellWidth; return x }
                function cellY(row) { let y = 0; for (let i = 0; i < row; ++i) y += cellHeight; return y }
                Repeater {
                    id: cellRepeater
                    model: grid.directDayDelegate ? page.cells : []
                    delegate: grid.directDayDelegate
                }
            }
        }
    }

    NumberAnimation {
        id: pageMove
        property int targetPage: 0
        target: pages
        property: "contentX"
        duration: grid.animationDuration
        easing.type: grid.animationEasing
        onFinished: grid._settle(pageMove.targetPage)
    }
}
