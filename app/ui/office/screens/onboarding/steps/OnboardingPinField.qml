import QtQuick
import QtQuick.Controls.Basic
import Halvex

// One PIN field of the wizard: digits only, at most `length`, shown as "•", large and wide-spaced.
Item {
    id: root
    required property TextController controller
    property string label: ""
    property int length: 6
    property bool autofocus: false
    readonly property alias input: field

    function focusInput() { field.forceActiveFocus() }

    implicitHeight: caption.height + 4 + field.height + 2

    TextBodySmall {
        id: caption
        objectName: "pinFieldLabel"
        text: root.label
        fontWeight: Font.Bold
        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.8)
    }
    TextField {
        id: field
        objectName: "pinFieldInput"
        y: caption.height + 4
        width: root.width
        height: 56
        padding: 8
        horizontalAlignment: TextInput.AlignHCenter
        echoMode: TextInput.Password
        passwordCharacter: "•"
        maximumLength: root.length
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        text: root.controller.text
        onTextEdited: root.controller.text = text
        font: Qt.font({ family: ThemeHelpers.bodyLarge.font.family, pixelSize: 26, weight: Font.Bold, letterSpacing: 10 })
        color: ThemeHelpers.onPrimaryContainer
        selectionColor: ThemeHelpers.secondaryColor
        background: Rectangle {
            radius: 12
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.55)
            border.width: field.activeFocus ? 2 : 1.5
            border.color: field.activeFocus ? ThemeHelpers.primaryColor : ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.22)
        }
        Component.onCompleted: if (root.autofocus) Qt.callLater(root.focusInput)
    }
}
