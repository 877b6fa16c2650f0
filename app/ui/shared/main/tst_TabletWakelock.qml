import QtQuick
import QtTest
import Halvex

// The wake-lock wrapper on a desktop: the first evaluation switches keeping the screen awake off, later
// size changes switch nothing, and an off switch asks the system for nothing.
Item {
    id: top
    width: 800
    height: 600

    Component {
        id: wrapper
        TabletWakelock {
            anchors.fill: parent
            Rectangle { objectName: "wrapped"; anchors.fill: parent; color: "#336699" }
        }
    }

    TestCase {
        name: "TabletWakelock"
        when: windowShown

        function test_desktopSwitchesOffOnce() {
            const before = ScreenWakeLock.switchCount
            const w = createTemporaryObject(wrapper, top)
            compare(ScreenWakeLock.switchCount, before + 1)
            compare(w.lastTabletAnswer, false)
            compare(ScreenWakeLock.keepAwake, false)
            top.width = 1200
            top.height = 900
            compare(ScreenWakeLock.switchCount, before + 1)
            verify(!ScreenWakeLock.inhibited)
            verify(ScreenWakeLock.available)
            compare(ScreenWakeLock.unavailableText, "")
            compare(w.children[0].children[0].objectName, "wrapped")
        }
    }
}
