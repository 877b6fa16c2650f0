import QtQuick

// The pages of a tab selection, one per tab, switched by the selection (300 ms) or swiped. While a
// change moves the pages the selection counts as animating. With onDemand a page is built when its tab
// is first selected (once ready) and kept from then on; otherwise all are built at once.
ListView {
    id: root
    property var selection: null
    property var views: []
    property bool onDemand: false
    // With onDemand: no page is built before this turns true.
    property bool ready: true

    orientation: ListView.Horizontal
    snapMode: ListView.SnapOneItem
    highlightRangeMode: ListView.StrictlyEnforceRange
    highlightMoveDuration: 300
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    model: views.length
    cacheBuffer: Math.max(0, width * views.length)
    delegate: Item {
        id: page
        required property int index
        readonly property bool current: index === root.currentIndex
        // Once shown, the page stays built.
        property bool visited: false
        onCurrentChanged: if (!current) visited = true
        width: root.width
        height: root.height
        Loader {
            objectName: "tabPageLoader"
            anchors.fill: parent
            active: !root.onDemand || (root.ready && (page.current || page.visited))
            sourceComponent: root.views[page.index]
        }
    }
    readonly property bool settled: !moving && !flicking && width > 0
                                    && Math.abs(contentX - originX - currentIndex * width) < 0.5
    onSettledChanged: if (selection) selection.animating = !settled
    Component.onCompleted: {
        if (selection) currentIndex = selection.index
        positionViewAtIndex(currentIndex, ListView.Beginning)
    }
    // A tab that comes or goes builds the pages anew, and the list starts again at its first page: it goes
    // straight back to the selected tab.
    onCountChanged: {
        if (!selection || count === 0 || currentIndex === selection.index) return
        currentIndex = selection.index
        positionViewAtIndex(currentIndex, ListView.Beginning)
    }
    // A swipe selects the page it ends on.
    onMovementEnded: if (selection && selection.index !== currentIndex) selection.select(currentIndex)
    Connections {
        target: root.selection
        function onIndexChanged() {
            if (root.currentIndex !== root.selection.index) {
                root.selection.animating = true
                root.currentIndex = root.selection.index
            }
        }
    }
}
