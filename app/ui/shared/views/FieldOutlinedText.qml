import QtQuick
import QtQuick.Controls.Basic
import Halvex

// A rounded, filled text input without label or underline. At its right: the eye of a password
// field, else (with showClearButton) a close button while there is text and, with
// showFilterButton, a filter button while it is empty.
Rectangle {
    id: root
    objectName: "fieldOutlinedText"

    property string hint: ""
    property int keyboardType: Qt.ImhNone
    property int minLines: 1
    property int maxLines: 1
    property bool autofocus: false
    required property TextController controller
    property color fillColor: ThemeHelpers.primaryContainer
    // Transparent: no border.
    property color borderColor: "transparent"
    property bool showClearButton: false
    property bool showFilterButton: false
    property bool isPassword: false
    property var filterAction: null
    // 0: none.
    property int prefixIcon: 0

    signal submitted(string text)
    signal edited(string text)

    property bool obscured: true
    readonly property string text: controller ? controller.text : ""
    // "eye", "filter", "clear" or "" — what stands at the right end.
    readonly property string trailing: isPassword ? "eye"
                                       : !showClearButton ? ""
                                       : text !== "" ? "clear"
                                       : showFilterButton ? "filter" : ""
    readonly property Item input: inputLoader.item
    readonly property alias trailingButton: trailingButton

    function focusInput() { if (input) input.forceActiveFocus() }

    implicitWidth: 280
    implicitHeight: Math.max(56, (input ? input.implicitHeight : 24) + 32)
    radius: 32
    color: fillColor
    border.color: borderColor
    border.width: borderColor.a > 0 ? 1.5 : 0

    Icon {
        id: prefix
        visible: root.prefixIcon > 0
        codePoint: root.prefixIcon
        size: 24
        color: ThemeHelpers.primaryColor
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
    }

    Loader {
        id: inputLoader
        anchors.left: prefix.visible ? prefix.right : parent.left
        anchors.leftMargin: prefix.visible ? 12 : 16
        anchors.right: trailingButton.visible ? trailingButton.left : parent.right
        anchors.rightMargin: trailingButton.visible ? 4 : 16
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: root.maxLines > 1 && !root.isPassword ? area : line
        onLoaded: if (root.autofocus) Qt.callLater(root.focusInput)
    }

    Component {
        id: line
        TextField {
            objectName: "outlinedInput"
            padding: 0
            background: null
            text: root.text
            onTextEdited: { root.controller.text = text; root.edited(text) }
            placeholderText: root.hint
            // The hint is drawn by FieldHint, after the caret.
            placeholderTextColor: "transparent"
            color: ThemeHelpers.onPrimaryContainer
            selectionColor: ThemeHelpers.secondaryColor
            font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
            inputMethodHints: root.keyboardType | (root.isPassword && root.obscured ? Qt.ImhHiddenText | Qt.ImhNoPredictiveText : 0)
            echoMode: root.isPassword && root.obscured ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            selectByMouse: true
            onAccepted: root.submitted(text)
            FieldHint { input: parent; text: root.hint }
        }
    }
    Component {
        id: area
        TextArea {
            id: outlinedArea
            objectName: "outlinedInput"
            padding: 0
            background: null
            text: root.text
            onTextChanged: if (root.controller.text !== text) { root.controller.text = text; root.edited(text) }
            placeholderText: root.hint
            // The hint is drawn by FieldHint, after the caret.
            placeholderTextColor: "transparent"
            color: ThemeHelpers.onPrimaryContainer
            selectionColor: ThemeHelpers.secondaryColor
            font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
            inputMethodHints: root.keyboardType
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            FontMetrics { id: metrics; font: outlinedArea.font }
            implicitHeight: Math.max(root.minLines * metrics.height, Math.min(contentHeight, root.maxLines * metrics.height))
            clip: true
            FieldHint { input: outlinedArea; text: root.hint }
        }
    }

    ButtonIcon {
        id: trailingButton
        objectName: "trailingButton"
        visible: root.trailing !== ""
        icon: root.trailing === "eye" ? (root.obscured ? FieldIcons.VisibilityOff : FieldIcons.Visibility)
              : root.trailing === "filter" ? FieldIcons.FilterList : Icons.Close
        color: ThemeHelpers.primaryColor
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        pressAction: function() {
            if (root.trailing === "eye") root.obscured = !root.obscured
            else if (root.trailing === "clear") root.controller.clear()
            else if (root.trailing === "filter" && typeof root.filterAction === "function") root.filterAction()
        }
    }
}
