import QtQuick

// The pages of a tab selection, one per tab, switched by the selection (300 ms) or swiped. While a
// change moves the pages the selection counts as animating.
ListView {
    id: root
    property var selection: null
    property var views: []

    orientation: ListView.Horizontal
    snapMode: ListView.SnapOneItem
    highlightRangeMode: ListView.StrictlyEnforceRange
    highlightMoveDuration: 300
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    model: views.length
    cacheBuffer: Math.max(0, width * views.length)
    delegate: Item {
        required property int index
        width: root.width
        height: root.height
        Loader {
            anchors.fill: parent
            sourceComponent: root.views[parent.index]
        }
    }
    readonly property bool settled: !moving && !flicking && width > 0
                                    && Math.abs(contentX - originX - currentIndex * width) < 0.5
    onSettledChanged: if (selection) selection.animating = !settled
    Component.onCompleted: {
        if (selection) currentIndex = selection.index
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
