import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 800
    height: 600

    TestClock { id: clock }
    TimelineVariantStore { id: eventStore }

    // Builds of day headers and event tiles, by day ("2025-04-14") and in total.
    property var headerBuilds: ({})
    property var tileBuilds: ({})
    function key(d) { return Qt.formatDate(d, "yyyy-MM-dd") }
    function bump(map, d) { map[key(d)] = (map[key(d)] || 0) + 1 }

    function ev(day, h0, m0, h1, m1, title) {
        return { start: new Date(day.getFullYear(), day.getMonth(), day.getDate(), h0, m0),
                 end: new Date(day.getFullYear(), day.getMonth(), day.getDate(), h1, m1),
                 title: title, payload: { id: title } }
    }

    Component {
        id: header
        Rectangle {
            property date date
            implicitHeight: 57
            color: "transparent"
            Component.onCompleted: root.bump(root.headerBuilds, date)
        }
    }
    Component {
        id: corner
        Item { property date date }
    }
    Component {
        id: hourLabel
        Text { property date dateTime; objectName: "hourLabel"; text: Qt.formatTime(dateTime, "HH:mm") }
    }
    Component {
        id: tile
        Rectangle {
            property date day
            property var event
            objectName: "tile"
            color: "#cde"
            Component.onCompleted: root.bump(root.tileBuilds, day)
        }
    }
    Component {
        id: timeline
        TimelineCalendarView {
            width: 800
            height: 600
            store: eventStore
            startHour: 8
            endHour: 18
            heightPerMinute: 1.5
            timeColumnWidth: 73
            headerHeight: 90
            dayHeaderDelegate: header
            hourLabelDelegate: hourLabel
            eventDelegate: tile
            animationDuration: 50
        }
    }

    // The view filling a host: its size arrives only when the host's anchors are applied.
    Component {
        id: filledHost
        Item {
            width: 800
            height: 600
            property date minDate
            property date initialDate
            property alias timeline: hosted
            TimelineCalendarView {
                id: hosted
                anchors.fill: parent
                minDate: parent.minDate
                initialDate: parent.initialDate
                store: eventStore
                dayHeaderDelegate: header
                hourLabelDelegate: hourLabel
                eventDelegate: tile
            }
        }
    }

    SignalSpy { id: pageSpy; signalName: "pageChanged" }

    TestCase {
        name: "TimelineCalendarView"
        when: windowShown

        function init() {
            eventStore.clear()
            root.headerBuilds = {}
            root.tileBuilds = {}
            pageSpy.clear()
        }
        function cleanup() {
            clock.reset()
            AppValues.startFramePending = false
        }

        function find(item, name, out) {
            out = out || []
            if (!item) return out
            if (item.objectName === name) out.push(item)
            for (let i = 0; i < item.children.length; ++i) find(item.children[i], name, out)
            return out
        }
        function shown(list) { return list.filter(i => i.visible) }
        function shownPage(v) { return find(v, "timelinePages")[0].currentItem }
        function make(props) {
            const v = createTemporaryObject(timeline, root, props)
            verify(v)
            pageSpy.target = v
            waitForRendering(v)
            // Lets the pages the list dropped go (deferred deletion).
            wait(0)
            return v
        }
        function sameDay(a, b) { return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate() }

        function test_weeklyPagingFromAWednesdayAndWithoutWeekends() {
            const v = make({ daysPerPage: 7, includeWeekends: false, minDate: new Date(2025, 3, 2),
                             initialDate: new Date(2025, 3, 16) })
            verify(sameDay(v.currentDate, new Date(2025, 3, 14)))
            compare(v.currentPage, 2)
            // Monday 31 March 2025 to the week of 16 April 2030 (five years after the initial date).
            compare(v.pageCount, 264)
            const columns = find(shownPage(v), "timelineDayColumn")
            compare(columns.length, 5)
            verify(sameDay(columns[0].date, new Date(2025, 3, 14)))
            verify(sameDay(columns[4].date, new Date(2025, 3, 18)))
            // Only the shown pages are built, never every page.
            verify(find(v, "timelinePage").length <= 3)

            v.animateToDate(new Date(2025, 4, 1))
            tryCompare(pageSpy, "count", 1)
            verify(sameDay(pageSpy.signalArguments[0][0], new Date(2025, 3, 28)))
            compare(v.currentPage, 4)
            verify(sameDay(v.currentDate, new Date(2025, 3, 28)))
        }

        function test_aViewFillingItsHostBuildsOnlyTheShownPages() {
            // A year of daily pages before the initial date: they are not built on the way.
            const host = createTemporaryObject(filledHost, root, {
                minDate: new Date(2025, 3, 2), initialDate: new Date(2026, 3, 2) })
            pageSpy.target = host.timeline
            waitForRendering(host)
            verify(sameDay(host.timeline.currentDate, new Date(2026, 3, 2)))
            // At most the list's first two pages once, before its size is known, and the shown ones.
            verify(Object.keys(root.headerBuilds).length <= 4)
            compare(pageSpy.count, 0)
        }

        function test_thePageAheadIsLeftOutOfTheStartsFirstFrameOnly() {
            AppValues.startFramePending = true
            const v = make({ minDate: new Date(2025, 3, 2), initialDate: new Date(2025, 3, 7) })
            compare(find(v, "timelinePage").length, 1)
            AppValues.startFramePending = false
            // The page built ahead is the next one.
            const pages = find(v, "timelinePages")[0]
            tryVerify(() => pages.itemAtIndex(pages.currentIndex + 1) !== null)
            verify(sameDay(pages.itemAtIndex(pages.currentIndex + 1).pageDate, new Date(2025, 3, 8)))
            compare(find(v, "timelinePage").length, 2)
        }

        function test_outOfRangeDatesOpenTheFirstOrTheLastPage_data() {
            return [
                { tag: "before", initial: new Date(2024, 0, 1), page: 0 },
                { tag: "after", initial: new Date(2031, 0, 1), page: 29 },
            ]
        }
        function test_outOfRangeDatesOpenTheFirstOrTheLastPage(data) {
            const v = make({ minDate: new Date(2025, 3, 2), maxDate: new Date(2025, 4, 1), initialDate: data.initial })
            compare(v.pageCount, 30)
            compare(v.currentPage, data.page)
        }

        function test_dailyPagesWithoutWeekendsHaveNoColumnsOnSaturday() {
            const v = make({ includeWeekends: false, minDate: new Date(2025, 3, 5), initialDate: new Date(2025, 3, 5),
                             cornerDelegate: corner })
            compare(find(shownPage(v), "timelineDayColumn").length, 0)
        }

        function test_hourLabelsLeaveOutTheFirstAndTheLastHour() {
            const v = make({ minDate: new Date(2025, 3, 2), initialDate: new Date(2025, 3, 2) })
            const labels = find(shownPage(v), "hourLabel").map(l => l.text)
            compare(labels, ["09:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00", "16:00", "17:00"])
            // Each 10 pixels above its hour line.
            compare(find(shownPage(v), "hourLabel")[0].parent.y, 60 * 1.5 - 10)
        }

        function test_theMeasuredHeaderSetsTheTopInsetAfterTheFrame() {
            const v = make({ minDate: new Date(2025, 3, 2), initialDate: new Date(2025, 3, 2) })
            tryCompare(v, "measuredHeaderHeight", 57)
            tryCompare(find(shownPage(v), "timelineContent")[0], "y", 57)
            const fixed = make({ minDate: new Date(2025, 3, 2), initialDate: new Date(2025, 3, 2), cornerDelegate: corner })
            compare(find(shownPage(fixed), "timelineContent")[0].y, 91)
            compare(fixed.measuredHeaderHeight, -1)
        }

        function test_aPageBuiltLaterTakesTheSharedOffsetAndAResetKeyJumpsBack() {
            const v = make({ minDate: new Date(2025, 3, 2), initialDate: new Date(2025, 3, 2), initialScrollOffset: 120,
                             scrollResetKey: 1 })
            compare(v.scrollOffset, 120)
            v.jumpScrollTo(300)
            compare(v.scrollOffset, 300)
            v.animateToDate(new Date(2025, 3, 3))
            tryCompare(pageSpy, "count", 1)
            compare(v.scrollOffset, 300)
            v.scrollResetKey = 2
            tryCompare(v, "scrollOffset", 120)
        }

        function test_aSwipeSettlesOnTheNextPageAtTheSameOffset() {
            const v = make({ minDate: new Date(2025, 3, 2), initialDate: new Date(2025, 3, 7) })
            v.jumpScrollTo(250)
            const pages = find(v, "timelinePages")[0]
            mouseDrag(pages, 700, 300, -500, 0)
            tryCompare(pageSpy, "count", 1)
            verify(sameDay(pageSpy.signalArguments[0][0], new Date(2025, 3, 8)))
            compare(v.currentPage, 6)
            compare(v.scrollOffset, 250)
        }

        function test_aChangeOnOneDayRebuildsOnlyThatDaysColumnAndHeader() {
            const mon = new Date(2025, 3, 14), tue = new Date(2025, 3, 15), wed = new Date(2025, 3, 16)
            eventStore.replaceAll([ev(mon, 9, 0, 10, 0, "Anna Wagner"), ev(tue, 9, 0, 10, 0, "Lukas Becker"),
                              ev(wed, 11, 0, 12, 0, "Eva Berg")])
            const v = make({ daysPerPage: 7, minDate: new Date(2025, 3, 1), initialDate: mon })
            const headersBefore = Object.assign({}, root.headerBuilds)
            const tilesBefore = Object.assign({}, root.tileBuilds)
            verify(tilesBefore[root.key(mon)] > 0)
            const grid = find(shownPage(v), "timelineGrid")[0]
            const gridPaints = grid.paintCount

            eventStore.addAll([ev(tue, 9, 30, 10, 30, "Jonas Krüger")])
            waitForRendering(v)
            // The grid does not repaint for a change of events.
            compare(grid.paintCount, gridPaints)
            compare(root.headerBuilds[root.key(mon)], headersBefore[root.key(mon)])
            compare(root.headerBuilds[root.key(wed)], headersBefore[root.key(wed)])
            compare(root.headerBuilds[root.key(tue)], headersBefore[root.key(tue)] + 1)
            compare(root.tileBuilds[root.key(mon)], tilesBefore[root.key(mon)])
            compare(root.tileBuilds[root.key(wed)], tilesBefore[root.key(wed)])
            compare(root.tileBuilds[root.key(tue)], tilesBefore[root.key(tue)] + 2)

            // The two overlapping tiles of Tuesday share its column.
            const tuesday = find(shownPage(v), "timelineDayColumn")[1]
            tryVerify(() => shown(find(tuesday, "tile")).length === 2)
            const tiles = shown(find(tuesday, "tile"))
            const width = tuesday.width
            fuzzyCompare(tiles[0].width, width / 2, 0.01)
            fuzzyCompare(tiles[1].parent.x, width / 2, 0.01)
            compare(tiles[1].parent.y, (9.5 - 8) * 60 * 1.5)
        }

        function test_theLiveLineMovesOncePerMinute() {
            clock.setNow(new Date(2025, 3, 14, 12, 30, 10))
            const v = make({ daysPerPage: 7, minDate: new Date(2025, 3, 1), initialDate: new Date(2025, 3, 14),
                             showLiveTimeLine: true })
            const line = find(shownPage(v), "timelineLiveLine")[0]
            verify(line.shown)
            compare(line.minute, 12 * 60 + 30)
            clock.advanceMs(30000)
            line.tick()
            compare(line.minute, 12 * 60 + 30)
            clock.advanceMs(30000)
            line.tick()
            compare(line.minute, 12 * 60 + 31)
            // At the end hour it is drawn at the bottom edge; a minute later it is gone.
            clock.setNow(new Date(2025, 3, 14, 18, 0))
            line.tick()
            verify(line.shown)
            clock.setNow(new Date(2025, 3, 14, 18, 1))
            line.tick()
            verify(!line.shown)
            // Absent on pages without today.
            v.animateToDate(new Date(2025, 3, 21))
            tryCompare(pageSpy, "count", 1)
            clock.setNow(new Date(2025, 3, 14, 12, 0))
            verify(!find(shownPage(v), "timelineLiveLine")[0].shown)
        }

        function test_aMinimumDateThatMovesAtMidnightKeepsTheShownDay() {
            const v = make({ minDate: new Date(2025, 3, 2), initialDate: new Date(2025, 3, 10) })
            compare(v.currentPage, 8)
            const pageBefore = shownPage(v)
            v.minDate = new Date(2025, 3, 3)
            tryCompare(v, "currentPage", 7)
            verify(sameDay(v.currentDate, new Date(2025, 3, 10)))
            verify(sameDay(shownPage(v).pageDate, new Date(2025, 3, 10)))
            compare(pageSpy.count, 0)
            // The page that stays keeps its item.
            compare(shownPage(v), pageBefore)
        }

        function test_aMaximumThatDropsTheShownPageMovesToTheLastOne() {
            const v = make({ minDate: new Date(2025, 3, 2), maxDate: new Date(2025, 4, 1), initialDate: new Date(2025, 3, 28) })
            v.maxDate = new Date(2025, 3, 20)
            tryCompare(v, "currentPage", 18)
            verify(sameDay(shownPage(v).pageDate, new Date(2025, 3, 20)))
        }

        function test_theOvershootStripShowsOnlyOnPagesOfSeveralDays() {
            const week = make({ daysPerPage: 7, minDate: new Date(2025, 3, 1), initialDate: new Date(2025, 3, 14),
                                showDaySeparatorOvershoot: true, cornerDelegate: corner })
            const strip = find(shownPage(week), "timelineOvershoot")[0]
            verify(strip.visible)
            compare(strip.y, 90 + 1 - 14)
            const day = make({ minDate: new Date(2025, 3, 1), initialDate: new Date(2025, 3, 14),
                               showDaySeparatorOvershoot: true })
            verify(!find(shownPage(day), "timelineOvershoot")[0].visible)
        }
    }
}
