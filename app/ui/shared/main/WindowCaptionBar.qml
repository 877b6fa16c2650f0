import QtQuick
import Halvex

// The application's own caption bar: the window is frameless, so it is moved, maximised and closed
// here. It lies above every overlay of the root view.
Rectangle {
    id: captionBar
    // On the dark-teal page of the boot error.
    property bool onDark: false
    height: 32
    color: onDark ? "#06675F" : "#F2F2F2"

    DragHandler {
        target: null
        onActiveChanged: if (active) captionBar.Window.window.startSystemMove()
    }
    TapHandler {
        onDoubleTapped: captionBar.toggleMaximized()
    }

    function toggleMaximized() {
        const w = captionBar.Window.window
        if (w.visibility === Window.Maximized) w.showNormal(); else w.showMaximized()
    }

    Text {
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        text: "halvex"
        color: captionBar.onDark ? "white" : "#333333"
    }
    Row {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        Repeater {
            model: [
                { glyph: "\u2013", action: "minimize" },
                { glyph: "\u25A1", action: "maximize" },
                { glyph: "\u2715", action: "close" }
            ]
            delegate: Rectangle {
                required property var modelData
                height: captionBar.height
                width: 46
                color: hover.hovered ? (modelData.action === "close" ? "#C42B1C" : "#20000000") : "transparent"
                HoverHandler { id: hover }
                Text {
                    anchors.centerIn: parent
                    text: parent.modelData.glyph
                    color: captionBar.onDark ? "white" : "#333333"
                }
                TapHandler { onTapped: parent.act() }
                function act() {
                    const w = captionBar.Window.window
                    if (modelData.action === "minimize") w.showMinimized()
                    else if (modelData.action === "maximize") captionBar.toggleMaximized()
                    else w.close()
                }
            }
        }
    }
}
