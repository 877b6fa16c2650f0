import QtQuick

// A part of the frameless window's caption: pressing and dragging moves the window through the window
// manager, a double click maximises it or restores it. It takes the pointer even where it is empty.
Item {
    id: root
    objectName: "windowMoveArea"
    property var window: Window.window

    implicitHeight: 32

    function toggleMaximized() {
        if (!window) return
        if (window.visibility === Window.Maximized) window.showNormal()
        else window.showMaximized()
    }

    MouseArea {
        anchors.fill: parent
        // The window manager moves the window from the first step beyond the drag distance on, so that
        // a double click stays a double click.
        property point pressedAt
        property bool moving: false
        onPressed: mouse => {
            pressedAt = Qt.point(mouse.x, mouse.y)
            moving = false
        }
        onPositionChanged: mouse => {
            if (!pressed || moving || !root.window) return
            if (Math.hypot(mouse.x - pressedAt.x, mouse.y - pressedAt.y) < Qt.styleHints.startDragDistance) return
            moving = true
            root.window.startSystemMove()
        }
        onReleased: moving = false
        onCanceled: moving = false
        onDoubleClicked: root.toggleMaximized()
    }
}
