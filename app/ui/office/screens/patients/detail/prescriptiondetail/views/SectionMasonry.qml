import QtQuick

// Cards in equal columns: each visible child in turn goes into the column that is shortest at that
// moment (the leftmost on a tie). Children keep their order, so keyboard focus follows reading order.
Item {
    id: root
    property int columns: 1
    property real spacing: 16
    // Per visible child in order: its column (for tests).
    property var placements: []
    property var watched: []

    implicitHeight: 0
    height: implicitHeight

    function relayout() {
        const n = Math.max(1, columns)
        const colWidth = Math.max(0, (width - spacing * (n - 1)) / n)
        const heights = []
        for (let i = 0; i < n; ++i) heights.push(0)
        const placed = []
        for (let i = 0; i < children.length; ++i) {
            const c = children[i]
            if (!c.visible) continue
            let best = 0
            for (let k = 1; k < n; ++k) if (heights[k] < heights[best]) best = k
            c.x = best * (colWidth + spacing)
            c.y = heights[best]
            c.width = colWidth
            heights[best] += c.height + spacing
            placed.push(best)
        }
        placements = placed
        implicitHeight = Math.max(0, Math.max(...heights) - spacing)
    }
    // Children can outlive the grid for a moment while a page is torn down; their signals then find
    // no layout to schedule.
    function scheduleLayout() { if (typeof relayout === "function") Qt.callLater(relayout) }

    onWidthChanged: scheduleLayout()
    onColumnsChanged: scheduleLayout()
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
