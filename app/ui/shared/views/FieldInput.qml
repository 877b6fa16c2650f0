import QtQuick
import QtQuick.Controls.Basic
import Halvex

// A plain underlined text input in dark text for light backgrounds (the first-run wizard).
Item {
    id: root
    objectName: "fieldInput"

    required property TextController controller
    property string label: ""
    property string hint: ""
    property int minLines: 1
    property int maxLines: 1
    property bool autofocus: false
    property int keyboardType: Qt.ImhNone
    // Code (HTML) in a fixed-width font.
    property bool monospace: false
    // The check's message under the input, in the error colour; empty: none.
    property string errorText: ""
    // The width of that message; 0: the field's. A narrow field beside another may give the row's.
    property real errorWidth: 0
    // Keeps a line free for the message while there is none, so that what lies below does not move
    // when one appears; off only for an input that never shows one.
    property bool reserveErrorLine: true

    signal edited(string text)

    readonly property Item input: inputLoader.item
    readonly property bool floating: (input && input.activeFocus) || controller.text !== ""
    readonly property bool focused: input !== null && input.activeFocus

    function focusInput() { if (input) input.forceActiveFocus() }

    implicitWidth: 280
    readonly property real boxHeight: 18 + (input ? input.implicitHeight : 24) + 10
    implicitHeight: boxHeight + (errorText !== "" ? Math.max(errorLine.implicitHeight, reservedLine)
                                                  : reserveErrorLine ? reservedLine : -4) + 4
    readonly property real reservedLine: reserveErrorLine ? oneLine.implicitHeight : 0

    Text {
        objectName: "inputLabel"
        text: root.label
        font: Qt.font({ family: ThemeHelpers.bodyLarge.font.family, pixelSize: root.floating ? 12 : 16 })
        color: Qt.rgba(0, 0, 0, root.floating ? 0.87 : 0.6)
        y: root.floating ? 0 : 18 + 4
        Behavior on y { NumberAnimation { duration: 120 } }
    }
    Loader {
        id: inputLoader
        y: 18
        width: parent.width
        sourceComponent: root.maxLines > 1 ? area : line
        onLoaded: if (root.autofocus) Qt.callLater(root.focusInput)
    }
    // After the caret, which stands at the start of the empty input.
    FieldHint {
        objectName: "inputHint"
        input: root.input
        y: 18 + (root.input ? root.input.topPadding : 0)
        visible: root.floating && root.controller.text === "" && root.hint !== ""
        text: root.hint
        color: Qt.rgba(0, 0, 0, 0.6)
    }
    Rectangle {
        objectName: "underline"
        anchors.left: parent.left
        anchors.right: parent.right
        y: root.boxHeight - height
        height: root.focused || root.errorText !== "" ? 2 : 1
        color: root.errorText !== "" ? ThemeHelpers.error : Qt.rgba(0, 0, 0, root.focused ? 0.87 : 0.42)
    }
    TextBodySmall {
        id: oneLine
        visible: false
        text: " "
    }
    TextBodySmall {
        id: errorLine
        objectName: "inputError"
        visible: root.errorText !== ""
        y: root.boxHeight + 4
        width: root.errorWidth > 0 ? root.errorWidth : parent.width
        wrapMode: Text.WordWrap
        text: root.errorText
        color: ThemeHelpers.error
    }

    Component {
        id: line
        TextField {
            padding: 0
            topPadding: 4
            bottomPadding: 4
            background: null
            text: root.controller.text
            onTextEdited: { root.controller.text = text; root.edited(text) }
            color: Qt.rgba(0, 0, 0, 0.87)
            selectionColor: ThemeHelpers.secondaryColor
            font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
            inputMethodHints: root.keyboardType
            selectByMouse: true
            cursorDelegate: Rectangle { width: 2; color: Qt.rgba(0, 0, 0, 0.87); visible: parent.activeFocus && parent.cursorVisible }
        }
    }
    Component {
        id: area
        TextArea {
            id: plainArea
            padding: 0
            topPadding: 4
            bottomPadding: 4
            background: null
            text: root.controller.text
            onTextChanged: if (root.controller.text !== text) { root.controller.text = text; root.edited(text) }
            color: Qt.rgba(0, 0, 0, 0.87)
            selectionColor: ThemeHelpers.secondaryColor
            font: root.monospace ? Qt.font({ family: "monospace", pixelSize: 14 }) : ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
            inputMethodHints: root.keyboardType
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            FontMetrics { id: metrics; font: plainArea.font }
            implicitHeight: Math.max(root.minLines * metrics.height, Math.min(contentHeight, root.maxLines * metrics.height)) + 8
            cursorDelegate: Rectangle { width: 2; color: Qt.rgba(0, 0, 0, 0.87); visible: parent.activeFocus && parent.cursorVisible }
        }
    }
}
