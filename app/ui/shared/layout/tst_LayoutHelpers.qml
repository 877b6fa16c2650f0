import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: readList
        ReadToEndListView {
            id: list
            width: 400
            height: 300
            property real blockHeight: 100
            property var reports: []
            onReported: read => reports.push(read)
            Rectangle { width: 10; height: list.blockHeight; color: "transparent" }
        }
    }
    Component {
        id: measure
        MeasureSize {
            property var sizes: []
            onMeasured: (w, h) => sizes.push(w + "x" + h)
            Rectangle { objectName: "measured"; width: 120; height: 40 }
        }
    }
    Component { id: tile; Rectangle { height: 40; color: "transparent" } }
    Component { id: tiles; ExpandedTileRows {} }
    Component { id: grid; ResponsiveCardGrid { width: 1000 } }
    Component {
        id: tabbed
        DetailTabBody {
            width: 600
            height: 400
            tabs: [{ label: "Eins" }, { label: "Zwei" }, { label: "Drei" }]
            tabViews: [tile, tile, tile]
            ownTabBar: true
            property var reports: []
            onTabChanged: index => reports.push(index)
            selection: TabSelection { count: 3 }
        }
    }

    TestCase {
        name: "LayoutHelpers"
        when: windowShown

        function test_aListThatFitsCountsAsReadAfterAPause() {
            const list = createTemporaryObject(readList, root)
            wait(1000)
            compare(list.reports, [])
            tryCompare(list, "reports", [true], 10000)
            wait(200)
            compare(list.reports, [true])
        }

        function test_aListThatBecomesScrollableReportsNothing() {
            const list = createTemporaryObject(readList, root)
            wait(500)
            list.blockHeight = 1000
            wait(1800)
            compare(list.reports, [])
        }

        function test_scrollingToTheEndAndGrowingAgain() {
            const list = createTemporaryObject(readList, root, { blockHeight: 1000 })
            wait(50)
            list.contentY = list.maxExtent - 30
            compare(list.reports, [])
            list.contentY = list.maxExtent - 20
            compare(list.reports, [true])
            list.contentY = 0
            list.contentY = list.maxExtent
            compare(list.reports, [true])
            list.contentY = 0
            list.blockHeight = 1030
            tryCompare(list, "reports", [true, false])
            // Growing by 24 or less after reaching the end again keeps it read.
            list.contentY = list.maxExtent
            list.contentY = 0
            list.blockHeight = 1050
            wait(50)
            compare(list.reports, [true, false, true])
        }

        function test_measureReportsOnlyChanges() {
            const m = createTemporaryObject(measure, root)
            tryCompare(m, "sizes", ["120x40"])
            const child = findChild(m, "measured")
            child.width = 120
            child.height = 41
            child.height = 40
            wait(50)
            compare(m.sizes, ["120x40"])
            child.width = 200
            tryCompare(m, "sizes", ["120x40", "200x40"])
        }

        function test_tileRows_data() {
            return [
                { tag: "5 at 650", n: 5, width: 650, rows: [3, 2] },
                { tag: "4 at 650", n: 4, width: 650, rows: [4] },
                { tag: "5 at 700", n: 5, width: 700, rows: [5] },
            ]
        }
        function test_tileRows(data) {
            const list = []
            for (let i = 0; i < data.n; ++i) list.push(tile)
            const t = createTemporaryObject(tiles, root, { tiles: list })
            t.width = data.width
            compare(t.rows.map(r => r.length), data.rows)
            const first = findChild(t, "tileRow0")
            const expected = (data.width - 8 * (data.rows[0] - 1)) / data.rows[0]
            compare(first.children[0].width, expected)
            if (data.rows.length > 1) tryCompare(findChild(t, "tileRow1"), "y", first.height + 8)
        }

        function test_cardGridHeights() {
            compare(createTemporaryObject(grid, root, { screenWidth: 1300 }).cardHeight, 680)
            compare(createTemporaryObject(grid, root, { screenWidth: 1200 }).cardHeight, 600)
            compare(createTemporaryObject(grid, root, { screenWidth: 1200 }).columns, 3)
        }

        function test_tabChangeIsReportedOnceSettled() {
            const body = createTemporaryObject(tabbed, root)
            waitForRendering(body)
            const tab = findChild(body, "detailTab2")
            mouseClick(tab)
            // The tab bar's own report comes at once; the listener's only after the animation.
            compare(body.reports, [2])
            verify(body.selection.animating)
            wait(100)
            compare(body.reports, [2])
            tryCompare(body, "reports", [2, 2], 10000)
            wait(100)
            compare(body.reports, [2, 2])
        }

        function test_tabSelectionKeyStartsFresh() {
            const body = createTemporaryObject(tabbed, root)
            body.selection.select(2)
            body.selection.key = "other"
            compare(body.selection.index, 0)
            body.selection.select(9)
            compare(body.selection.index, 2)
            // The same key written again (a page rebuilding its values) keeps the choice.
            body.selection.key = "other"
            compare(body.selection.index, 2)
        }
    }
}
