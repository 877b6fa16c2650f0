import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 400
    height: 360

    TestClock { id: clock }

    Component {
        id: dayCell
        Text {
            property date date
            property bool isToday
            property bool isInMonth
            objectName: "dayCell"
            text: date.getDate()
        }
    }
    Component {
        id: weekday
        Text { property int column; objectName: "weekday"; text: DateTimeFormatting.weekdayShortName(column) }
    }
    Component {
        id: monthGrid
        MonthGridCalendar {
            width: 400
            height: 360
            dayDelegate: dayCell
            weekdayHeaderDelegate: weekday
            animationDuration: 30
        }
    }
    SignalSpy { id: monthSpy; signalName: "monthChanged" }
    property int daysMade: 0
    Component {
        id: countedDay
        Item { property date date; property bool isToday; property bool isInMonth; Component.onCompleted: ++root.daysMade }
    }
    // Laid out by its parent after it was made, as in a side bar.
    Component {
        id: laidOutLater
        Item {
            readonly property alias grid: inner
            MonthGridCalendar { id: inner; anchors.fill: parent; dayDelegate: countedDay; initialDate: new Date(2026, 2, 3) }
        }
    }

    TestCase {
        name: "MonthGridCalendar"
        when: windowShown

        function cleanup() { clock.reset(); monthSpy.clear() }

        // Only the shown page and its neighbour get days, however the view got its size.
        function test_aGridSizedLaterMakesTheDaysOfItsPageOnly() {
            root.daysMade = 0
            const holder = createTemporaryObject(laidOutLater, root)
            holder.width = 280
            holder.height = 280
            waitForRendering(holder)
            compare(holder.grid.shownMonth.getMonth(), 2)
            compare(holder.grid.shownMonth.getFullYear(), 2026)
            verify(root.daysMade > 0 && root.daysMade <= 2 * 42, root.daysMade + " days made")
            holder.grid.nextPage()
            tryCompare(holder.grid, "currentPage", holder.grid.currentPage + 1)
            compare(holder.grid.shownMonth.getMonth(), 3)
        }

        function find(item, name, out) {
            out = out || []
            if (!item) return out
            if (item.objectName === name) out.push(item)
            for (let i = 0; i < item.children.length; ++i) find(item.children[i], name, out)
            return out
        }
        function shownCells(g) { return find(find(g, "monthPages")[0].currentItem, "dayCell") }
        function make(props) {
            const g = createTemporaryObject(monthGrid, root, props)
            verify(g)
            monthSpy.target = g
            waitForRendering(g)
            return g
        }

        function test_rowsOfAMonth_data() {
            return [
                { tag: "March 2025 from a Saturday", date: new Date(2025, 2, 12), weekends: true, cells: 42, first: [2025, 1, 24] },
                { tag: "February 2021 from a Monday", date: new Date(2021, 1, 3), weekends: true, cells: 28, first: [2021, 1, 1] },
                { tag: "March 2025 without weekends", date: new Date(2025, 2, 12), weekends: false, cells: 30, first: [2025, 1, 24] },
            ]
        }
        function test_rowsOfAMonth(data) {
            clock.setNow(new Date(2025, 2, 12, 10, 0))
            const g = make({ initialDate: data.date, includeWeekends: data.weekends })
            const cells = shownCells(g)
            compare(cells.length, data.cells)
            compare(cells[0].date.getTime(), new Date(data.first[0], data.first[1], data.first[2]).getTime())
            compare(find(find(g, "monthPages")[0].currentItem, "weekday").length, data.weekends ? 7 : 5)
            if (!data.weekends) {
                // The first row holds only days of February.
                for (let c = 0; c < 5; ++c) verify(!cells[c].isInMonth)
                verify(cells[5].isInMonth)
            }
            const today = cells.filter(c => c.isToday)
            compare(today.length, data.date.getFullYear() === 2025 ? 1 : 0)
            // The rows share the height under the weekday row.
            const rows = data.cells / (data.weekends ? 7 : 5)
            const header = find(find(g, "monthPages")[0].currentItem, "weekday")[0].parent.height
            fuzzyCompare(cells[0].parent.height, (360 - header) / rows, 0.01)
        }

        function test_pagesByProgramOnly() {
            const g = make({ initialDate: new Date(2025, 2, 12) })
            compare(g.pageCount, 480)
            compare(g.currentPage, 20 * 12 + 2)
            verify(!find(g, "monthPages")[0].interactive)
            g.nextPage()
            tryCompare(monthSpy, "count", 1)
            compare(monthSpy.signalArguments[0][0].getTime(), new Date(2025, 3, 1).getTime())
            g.previousPage()
            tryCompare(monthSpy, "count", 2)
            compare(monthSpy.signalArguments[1][0].getTime(), new Date(2025, 2, 1).getTime())
            // Dates more than twenty years away stop at the ends.
            g.animateToMonth(new Date(1980, 5, 1))
            tryCompare(g, "currentPage", 0)
            g.animateToMonth(new Date(2080, 5, 1))
            tryCompare(g, "currentPage", 479)
            // The page change is reported once the animation has settled.
            tryCompare(monthSpy, "count", 4)
            compare(monthSpy.signalArguments[3][0].getTime(), new Date(2044, 11, 1).getTime())
            // A swipe does not move it.
            const pages = find(g, "monthPages")[0]
            mouseDrag(pages, 300, 150, -250, 0)
            wait(50)
            compare(g.currentPage, 479)
        }
    }
}
