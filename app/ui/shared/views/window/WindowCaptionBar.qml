import QtQuick
import Halvex

// The caption of the frameless window: a drag area (press and drag moves the window, a double click
// maximises or restores it), then minimise, maximise or restore, and close. The maximise button
// follows the window's real state however it changed (keyboard, window manager, double click).
Row {
    id: root
    property var window: Window.window
    readonly property bool maximized: window !== null && window.visibility === Window.Maximized
    // The part before the buttons that moves the window.
    property real dragAreaWidth: 160

    height: 32

    function toggleMaximized() {
        if (!window) return
        if (window.visibility === Window.Maximized) window.showNormal()
        else window.showMaximized()
    }

    Item {
        id: dragArea
        objectName: "captionDragArea"
        width: root.dragAreaWidth
        height: 32
        DragHandler {
            target: null
            onActiveChanged: if (active && root.window) root.window.startSystemMove()
        }
        TapHandler {
            onDoubleTapped: root.toggleMaximized()
        }
    }

    component CaptionButton: Rectangle {
        id: button
        property string glyph
        property bool danger: false
        signal activated()
        width: 46
        height: 32
        color: hover.hovered ? (danger ? "#C42B1C" : ThemeHelpers.withAlpha("black", 0.12)) : "transparent"
        HoverHandler { id: hover }
        TapHandler { onTapped: button.activated() }
        Text {
            anchors.centerIn: parent
            text: button.glyph
            font.pixelSize: 14
            color: hover.hovered && button.danger ? "white" : ThemeHelpers.onSurface
        }
    }

    CaptionButton {
        objectName: "minimizeButton"
        glyph: "\u2014"
        onActivated: if (root.window) root.window.showMinimized()
    }
    CaptionButton {
        objectName: root.maximized ? "restoreButton" : "maximizeButton"
        glyph: root.maximized ? "\u2750" : "\u2610"
        onActivated: root.maximized ? root.window.showNormal() : root.window.showMaximized()
    }
    CaptionButton {
        objectName: "closeButton"
        danger: true
        glyph: "\u2715"
        onActivated: if (root.window) root.window.close()
    }
}
