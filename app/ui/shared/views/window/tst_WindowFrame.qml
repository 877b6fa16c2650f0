import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Halvex

// The frameless window's own frame, against a window that records what the window manager is asked.
Item {
    id: top
    width: 800
    height: 600

    QtObject {
        id: fakeWindow
        property int visibility: Window.Windowed
        property var asked: []
        function startSystemResize(edges) { asked = asked.concat(["resize " + edges]); return true }
        function startSystemMove() { asked = asked.concat(["move"]); return true }
        function showMaximized() { visibility = Window.Maximized }
        function showNormal() { visibility = Window.Windowed }
    }

    Component { id: gripsComponent; WindowResizeGrips { window: fakeWindow } }
    Component { id: moveComponent; WindowMoveArea { window: fakeWindow; width: 600; height: 32 } }
    Component { id: captionComponent; WindowCaptionBar { window: fakeWindow } }
    // A page whose top holds a button and a field, a container that swallows presses, and the caption
    // row over it.
    Component {
        id: pageComponent
        Item {
            id: pageRoot
            anchors.fill: parent
            property int clicks: 0
            property alias field: field
            StackView {
                anchors.fill: parent
                initialItem: Item {
                    ButtonPrimary { x: 20; y: 8; label: "Patient erstellen"; pressAction: () => pageRoot.clicks++ }
                    TextField { id: field; x: 300; y: 4; width: 200 }
                }
            }
            property alias row: row
            CaptionRow { id: row; width: parent.width; height: 32 }
        }
    }

    TestCase {
        name: "WindowFrame"
        when: windowShown

        function init() {
            fakeWindow.visibility = Window.Windowed
            fakeWindow.asked = []
        }
        function dragFrom(item, x, y, dx, dy) {
            mousePress(item, x, y)
            mouseMove(item, x + dx / 2, y + dy / 2, -1, Qt.LeftButton)
            mouseMove(item, x + dx, y + dy, -1, Qt.LeftButton)
            mouseRelease(item, x + dx, y + dy)
        }

        function test_everyEdgeAndCornerResizes_data() {
            return [
                { tag: "top", x: 400, y: 1, edges: Qt.TopEdge },
                { tag: "bottom", x: 400, y: 598, edges: Qt.BottomEdge },
                { tag: "left", x: 1, y: 300, edges: Qt.LeftEdge },
                { tag: "right", x: 798, y: 300, edges: Qt.RightEdge },
                { tag: "top left", x: 1, y: 1, edges: Qt.TopEdge | Qt.LeftEdge },
                { tag: "top left, beside", x: 1, y: 12, edges: Qt.TopEdge | Qt.LeftEdge },
                { tag: "top right", x: 798, y: 1, edges: Qt.TopEdge | Qt.RightEdge },
                { tag: "bottom left", x: 12, y: 598, edges: Qt.BottomEdge | Qt.LeftEdge },
                { tag: "bottom right", x: 798, y: 590, edges: Qt.BottomEdge | Qt.RightEdge },
            ]
        }
        function test_everyEdgeAndCornerResizes(data) {
            const grips = createTemporaryObject(gripsComponent, top)
            dragFrom(grips, data.x, data.y, data.x < 400 ? 20 : -20, data.y < 300 ? 20 : -20)
            compare(fakeWindow.asked, ["resize " + data.edges])
            // Inside the window nothing is taken.
            dragFrom(grips, 400, 300, 20, 20)
            compare(fakeWindow.asked.length, 1)
        }

        function test_theCaptionRowLeavesThePagesControlsTheirPresses() {
            const page = createTemporaryObject(pageComponent, top)
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'moveStarted' }", top)
            spy.target = page.row
            waitForRendering(page)
            mouseClick(page, 60, 20)
            compare(page.clicks, 1)
            dragFrom(page, 60, 20, 60, 0)
            mouseClick(page, 350, 16)
            verify(page.field.activeFocus)
            compare(spy.count, 0)
            // Beside them the row moves the window, over the stack that swallows presses.
            dragFrom(page, 650, 16, 40, 10)
            compare(spy.count, 1)
            mouseDoubleClickSequence(page, 650, 16)
            tryCompare(page.Window.window, "visibility", Window.Maximized)
            mouseDoubleClickSequence(page, 650, 16)
            tryVerify(() => page.Window.window.visibility !== Window.Maximized)
            // Below the row the page is the page's.
            dragFrom(page, 650, 100, 40, 10)
            compare(spy.count, 1)
        }

        function test_aMaximisedWindowHasNoEdges() {
            fakeWindow.visibility = Window.Maximized
            const grips = createTemporaryObject(gripsComponent, top)
            verify(!grips.visible)
            fakeWindow.visibility = Window.Windowed
            verify(grips.visible)
        }

        function test_theCaptionRowMovesAndItsDoubleClickMaximises() {
            const row = createTemporaryObject(moveComponent, top)
            dragFrom(row, 500, 16, 40, 10)
            compare(fakeWindow.asked, ["move"])
            mouseDoubleClickSequence(row, 300, 16)
            compare(fakeWindow.visibility, Window.Maximized)
            mouseDoubleClickSequence(row, 300, 16)
            compare(fakeWindow.visibility, Window.Windowed)
            // The caption bar's own part does the same.
            const bar = createTemporaryObject(captionComponent, top)
            const area = findChild(bar, "captionDragArea")
            dragFrom(area, 80, 16, 30, 0)
            compare(fakeWindow.asked, ["move", "move"])
            mouseDoubleClickSequence(area, 80, 16)
            compare(fakeWindow.visibility, Window.Maximized)
            verify(findChild(bar, "restoreButton"))
        }
    }
}
