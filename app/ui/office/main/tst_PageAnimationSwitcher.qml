import QtQuick
import QtTest
import Halvex

// Tab pages slide in the direction of the change, horizontally in portrait and vertically in landscape.
Item {
    id: top
    width: 1000
    height: 1000

    Component {
        id: page
        Rectangle { property int pageIndex: -1; color: "teal" }
    }
    Component {
        id: switcherComponent
        PageAnimationSwitcher { pages: [page, page, page, page, page, page] }
    }

    TestCase {
        name: "PageAnimationSwitcher"
        when: windowShown

        function slide(portrait, from, to) {
            const s = createTemporaryObject(switcherComponent, top, { width: portrait ? 400 : 800, height: portrait ? 800 : 400,
                                                                       activeIndex: from })
            const old = s.currentPage
            compare(old.pageIndex, from)
            s.direction = to > from ? 1 : -1
            s.activeIndex = to
            const fresh = s.currentPage
            compare(fresh.pageIndex, to)
            const prop = portrait ? "x" : "y"
            const size = portrait ? s.width : s.height
            wait(100)
            const sign = to > from ? 1 : -1
            verify(sign * fresh[prop] > 0 && sign * fresh[prop] < size, "the new page comes from " + (sign > 0 ? "+" : "−"))
            verify(sign * old[prop] < 0, "the old page leaves towards the other side")
            compare(portrait ? fresh.y : fresh.x, 0)
            tryCompare(s, "switching", false, 1000)
            compare(fresh[prop], 0)
            return s
        }

        function test_portraitSlidesFromTheRightAndBack() {
            slide(true, 2, 5)
            slide(true, 5, 2)
        }

        function test_landscapeSlidesFromBelowAndBack() {
            slide(false, 2, 5)
            slide(false, 5, 2)
        }
    }
}
