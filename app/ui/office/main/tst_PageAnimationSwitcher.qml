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

        // Which way the pages move is read from the values they pass through, however many frames the
        // slide gets: a GUI thread that stalls for `stall` ms once the slide moved may end it in one step.
        function slide(portrait, from, to, stall) {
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
            const sign = to > from ? 1 : -1
            verify(s.switching)
            compare(fresh[prop], sign * size, "the new page starts beyond the " + (sign > 0 ? "+" : "−") + " edge")
            compare(old[prop], 0)
            const entering = [fresh[prop]]
            const leaving = [old[prop]]
            fresh[prop + "Changed"].connect(() => entering.push(fresh[prop]))
            old[prop + "Changed"].connect(() => leaving.push(old[prop]))
            if (stall) {
                tryVerify(() => entering.length > 1 || !s.switching)
                for (const start = Date.now(); Date.now() - start < stall;) {}
            }
            tryCompare(s, "switching", false)
            compare(fresh[prop], 0)
            compare(portrait ? fresh.y : fresh.x, 0)
            compare(leaving[leaving.length - 1], -sign * size, "the old page leaves towards the other side")
            // Straight on, never back: the new page from +size to 0, the old one from 0 to −size.
            for (let i = 1; i < entering.length; ++i) {
                verify(sign * entering[i] <= sign * entering[i - 1] && sign * entering[i] >= 0, "entering " + entering)
            }
            for (let i = 1; i < leaving.length; ++i) {
                verify(sign * leaving[i] <= sign * leaving[i - 1] && sign * leaving[i] >= -size, "leaving " + leaving)
            }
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

        function test_aStalledGuiThreadChangesNothingButTheFrames() {
            slide(true, 2, 5, 250)
            slide(false, 5, 2, 250)
        }
    }
}
