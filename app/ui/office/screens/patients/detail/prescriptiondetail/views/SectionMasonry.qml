import QtQuick

// Cards in equal columns: each visible child in turn goes into the column that is shortest at that
// moment (the leftmost on a tie). Children keep their order, so keyboard focus follows reading order.
// With keepColumns the cards keep the columns they were dealt into while only their heights change (a
// field's message appears): the cards below move down, none moves into another column under the
// pointer. Turning it on, a change of the column count or of the cards shown, or rebalance(), deals
// them anew.
Item {
    id: root
    property int columns: 1
    property real spacing: 16
    // Per visible child in order: its column (for tests).
    property var placements: []
    property var watched: []
    property bool keepColumns: false
    // The column count and the visible children the placements were dealt for.
    property string dealtFor: ""

    function rebalance() {
        dealtFor = ""
        scheduleLayout()
    }

    implicitHeight: 0
    height: implicitHeight

    function relayout() {
        const n = Math.max(1, columns)
        const colWidth = Math.max(0, (width - spacing * (n - 1)) / n)
        const heights = []
        for (let i = 0; i < n; ++i) heights.push(0)
        const shown = []
        for (let i = 0; i < children.length; ++i) if (children[i].visible) shown.push(i)
        const key = n + ":" + shown.join(",")
        const keep = keepColumns && key === dealtFor && placements.length === shown.length
        const placed = []
        for (const i of shown) {
            const c = children[i]
            let best = 0
            if (keep) best = placements[placed.length]
            else for (let k = 1; k < n; ++k) if (heights[k] < heights[best]) best = k
            c.x = best * (colWidth + spacing)
            c.y = heights[best]
            c.width = colWidth
            heights[best] += c.height + spacing
            placed.push(best)
        }
        placements = placed
        dealtFor = key
        implicitHeight = Math.max(0, Math.max(...heights) - spacing)
    }
    // Children can outlive the grid for a moment while a page is torn down; their signals then find
    // no layout to schedule.
    function scheduleLayout() { if (typeof relayout === "function") Qt.callLater(relayout) }

    onWidthChanged: scheduleLayout()
    onColumnsChanged: scheduleLayout()
    onKeepColumnsChanged: rebalance()
    onChildrenChanged: {
        for (let i = 0; i < children.length; ++i) {
            const c = children[i]
            if (watched.indexOf(c) >= 0) continue
            watched.push(c)
            c.heightChanged.connect(scheduleLayout)
            c.visibleChanged.connect(scheduleLayout)
        }
        scheduleLayout()
    }
    Component.onCompleted: relayout()
    Component.onDestruction: {
        for (const c of watched) {
            if (!c) continue
            c.heightChanged.disconnect(scheduleLayout)
            c.visibleChanged.disconnect(scheduleLayout)
        }
        watched = []
    }
}
