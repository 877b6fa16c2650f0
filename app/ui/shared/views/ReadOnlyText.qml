import QtQuick
import Halvex

// A read-only text the user can select with the mouse and copy: drawn by a plain text item until the
// pointer first comes over or presses it, from then on by a read-only text edit in the same place
// (the two lay out and draw alike). A value that may be markup gets its text edit at once, as the text edit shows
// such a value as rich text.
Item {
    id: root
    property string text: ""
    property font font
    property color color: "black"
    property color selectionColor: ThemeHelpers.secondaryColor
    property int wrapMode: TextEdit.Wrap
    // The text edit, once it is made (null before).
    readonly property Item editor: editLoader.item
    readonly property string selectedText: editor ? editor.selectedText : ""
    readonly property bool selectable: editLoader.active

    // The two lay out alike; the text's width stands for both.
    implicitWidth: plain.implicitWidth
    implicitHeight: editor ? editor.implicitHeight : plain.implicitHeight

    // Makes the text edit now (hover, tests).
    function makeSelectable() {
        editLoader.active = true
    }

    Text {
        id: plain
        visible: !root.editor
        width: root.width
        text: root.text
        font: root.font
        color: root.color
        wrapMode: root.wrapMode
    }
    Loader {
        id: editLoader
        width: root.width
        active: /<[^>]*>/.test(root.text)
        sourceComponent: TextEdit {
            objectName: "readOnlyTextEdit"
            readOnly: true
            selectByMouse: true
            text: root.text
            font: root.font
            color: root.color
            selectionColor: root.selectionColor
            wrapMode: root.wrapMode
        }
    }
    HoverHandler {
        enabled: !editLoader.active
        onHoveredChanged: if (hovered) root.makeSelectable()
    }
    // A press without a hover before it (touch) is taken, as the text edit would take it; the next
    // press reaches the text edit.
    TapHandler {
        enabled: !editLoader.active
        gesturePolicy: TapHandler.WithinBounds
        onPressedChanged: if (pressed) root.makeSelectable()
    }
}
