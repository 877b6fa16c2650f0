import QtQuick
import Halvex

// The caption of the frameless window: a drag area (press and drag moves the window, a double click
// maximises or restores it), then minimise, maximise or restore, and close. The maximise button
// follows the window's real state however it changed (keyboard, window manager, double click).
// The buttons sit on a light plate, so that their glyphs read on teal and on light pages alike.
Item {
    id: root
    property var window: Window.window
    readonly property bool maximized: window !== null && window.visibility === Window.Maximized
    // The part before the buttons that moves the window.
    property real dragAreaWidth: 160
    readonly property color glyphColor: "#202124"

    width: row.width
    height: 32

    function toggleMaximized() { dragArea.toggleMaximized() }

    // Rounded at its lower-left corner only: the other corners lie outside the clip.
    Item {
        objectName: "captionPlate"
        x: root.dragAreaWidth
        width: row.width - root.dragAreaWidth
        height: root.height
        clip: true
        Rectangle {
            anchors { fill: parent; topMargin: -12; rightMargin: -12 }
            radius: 12
            color: ThemeHelpers.withAlpha("white", 0.94)
            border.color: ThemeHelpers.withAlpha("black", 0.10)
        }
    }

    component CaptionButton: Rectangle {
        id: button
        property bool danger: false
        readonly property bool hovered: hover.hovered
        readonly property color ink: hover.hovered && danger ? "white" : root.glyphColor
        signal activated()
        width: 46
        height: 32
        color: hover.hovered ? (danger ? "#C42B1C" : ThemeHelpers.withAlpha("black", 0.10)) : "transparent"
        HoverHandler { id: hover }
        TapHandler { onTapped: button.activated() }
    }

    // A square outline of the glyphs' ink.
    component Frame: Rectangle {
        property color ink
        width: 10
        height: 10
        color: "transparent"
        border.width: 1
        border.color: ink
    }

    Row {
        id: row

        WindowMoveArea {
            id: dragArea
            objectName: "captionDragArea"
            window: root.window
            width: root.dragAreaWidth
            height: 32
        }

        CaptionButton {
            id: minimize
            objectName: "minimizeButton"
            onActivated: if (root.window) root.window.showMinimized()
            Rectangle { anchors.centerIn: parent; width: 10; height: 1; color: minimize.ink }
        }
        CaptionButton {
            id: maximize
            objectName: root.maximized ? "restoreButton" : "maximizeButton"
            onActivated: root.maximized ? root.window.showNormal() : root.window.showMaximized()
            Frame { visible: !root.maximized; anchors.centerIn: parent; ink: maximize.ink }
            // Restore: a second window behind the first, offset to the upper right.
            Item {
                visible: root.maximized
                anchors.centerIn: parent
                width: 10
                height: 10
                Rectangle { x: 2; y: -2; width: 8; height: 1; color: maximize.ink }
                Rectangle { x: 10; y: -2; width: 1; height: 9; color: maximize.ink }
                Frame { width: 8; height: 8; y: 1; ink: maximize.ink; color: maximize.color }
            }
        }
        CaptionButton {
            id: closeButton
            objectName: "closeButton"
            danger: true
            onActivated: if (root.window) root.window.close()
            Repeater {
                model: [45, -45]
                Rectangle {
                    required property int modelData
                    anchors.centerIn: parent
                    width: 13
                    height: 1
                    antialiasing: true
                    rotation: modelData
                    color: closeButton.ink
                }
            }
        }
    }
}
