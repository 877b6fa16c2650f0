import QtQuick
import QtTest
import QtQuick.Controls.Basic
import Halvex

Item {
    id: testCase
    width: 800
    height: 600

    Component {
        id: frameComponent
        LoginFrame {
            anchors.fill: parent
            property alias contentHeight: content.height
            Rectangle { id: content; width: 320; height: 900; color: "grey" }
        }
    }

    TestCase {
        name: "LoginFrame"
        when: windowShown

        // A card taller than the window scrolls by wheel and shows its scroll bar; one that fits does not.
        function test_aFormTallerThanTheWindowScrolls() {
            const frame = createTemporaryObject(frameComponent, testCase)
            waitForRendering(frame)
            const flick = frame.scroller
            const bar = findChild(frame, "loginScrollBar")
            verify(flick.contentHeight > flick.height)
            compare(bar.policy, ScrollBar.AlwaysOn)
            tryVerify(() => bar.visible)
            mouseWheel(frame, 400, 300, 0, -480)
            tryVerify(() => flick.contentY > 0)

            frame.contentHeight = 300
            tryCompare(flick, "contentHeight", flick.height)
            compare(bar.policy, ScrollBar.AlwaysOff)
        }
    }
}
