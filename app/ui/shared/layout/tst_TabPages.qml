import QtQuick
import QtTest
import Halvex

// The tab pages under a selection whose number of tabs changes (a tab that comes or goes with a setting
// or a right): the page shown stays the selected tab's.
Item {
    id: root
    width: 600
    height: 400

    Component { id: pageA; Rectangle { objectName: "pageA"; color: "red" } }
    Component { id: pageB; Rectangle { objectName: "pageB"; color: "green" } }
    Component { id: pageC; Rectangle { objectName: "pageC"; color: "blue" } }

    Component {
        id: tabbed
        Item {
            id: box
            property var views: []
            property alias selection: selection
            property alias pages: pages
            width: 600
            height: 400
            TabSelection { id: selection; count: box.views.length; key: "tabs" }
            TabPages { id: pages; anchors.fill: parent; selection: selection; views: box.views }
        }
    }

    TestCase {
        name: "TabPages"
        when: windowShown

        // The page in view: the loaded page whose delegate lies at the list's left edge.
        function shownPage(box) {
            const pages = box.pages
            for (let i = 0; i < pages.count; ++i) {
                const d = pages.itemAtIndex(i)
                if (d && Math.abs(d.x - pages.contentX) < 0.5) {
                    const loader = findChild(d, "tabPageLoader")
                    return loader && loader.item ? loader.item.objectName : ""
                }
            }
            return ""
        }
        function settledOn(box, index) {
            tryVerify(() => box.pages.settled && box.pages.currentIndex === index, 5000,
                      "settled on " + index + " (at " + box.pages.currentIndex + ")")
        }

        function test_selectedPageStaysWhenTheTabsChange_data() {
            return [
                { tag: "a third tab added", before: [pageA, pageB], after: [pageA, pageB, pageC], selected: 1, shown: "pageB" },
                { tag: "a tab added before it", before: [pageA, pageB], after: [pageC, pageA, pageB], selected: 1, shown: "pageA" },
                { tag: "the last tab goes", before: [pageA, pageB, pageC], after: [pageA, pageB], selected: 1, shown: "pageB" },
                { tag: "the selected last tab goes", before: [pageA, pageB, pageC], after: [pageA, pageB], selected: 2, shown: "pageB" }
            ]
        }
        function test_selectedPageStaysWhenTheTabsChange(data) {
            const names = new Map([[pageA, "pageA"], [pageB, "pageB"], [pageC, "pageC"]])
            const box = createTemporaryObject(tabbed, root, { views: data.before })
            settledOn(box, 0)
            box.selection.select(data.selected)
            settledOn(box, data.selected)
            compare(shownPage(box), names.get(data.before[data.selected]))

            box.views = data.after
            settledOn(box, box.selection.index)
            compare(shownPage(box), names.get(data.after[box.selection.index]))
            compare(shownPage(box), data.shown)
        }
    }
}
