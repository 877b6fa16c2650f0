import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// A question with a fixed set of buttons: confirm closes the dialog with true, cancel with false,
// the extra action without a result. Each action runs before the dialog closes.
Item {
    id: root
    objectName: "dialogAlert"

    property string title: ""
    property string message: ""
    property Component content: null
    property real maximumWidth: 380
    property string confirmLabel: ""
    property string cancelLabel: "Abbrechen"
    property int confirmIcon: 0
    property var confirmAction: null
    property var cancelAction: null
    property bool destructive: false
    property color backgroundColor: ThemeHelpers.primaryColor
    // Transparent: none.
    property color confirmColor: "transparent"
    property string extraLabel: ""
    property int extraIcon: 0
    property var extraAction: null
    property string inputLabel: ""
    property string inputHint: ""
    property TextController inputController: null
    property bool numeric: false
    // function(text) → message or "": a message keeps the dialog open on confirm and stands under
    // the input, which keeps its text.
    property var inputValidator: null
    property string inputError: ""
    // The window the dialog lies in (the host covers it).
    property real windowWidth: width
    property real windowHeight: height

    readonly property bool showsCancel: cancelLabel !== ""
    readonly property bool showsExtra: extraLabel !== "" && typeof extraAction === "function"
    readonly property int effectiveConfirmIcon: confirmIcon > 0 ? confirmIcon
                                                : destructive ? Icons.Delete
                                                : confirmLabel === "Speichern" ? Icons.Save : Icons.Check
    readonly property color confirmFill: destructive ? ThemeHelpers.error
                                         : confirmColor.a > 0 ? confirmColor : ThemeHelpers.primaryContainer
    readonly property color confirmText: !destructive && confirmColor.a === 0 ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
    readonly property bool stacked: buttonsWidth > bodyWidth
    readonly property real bodyWidth: Math.max(0, Math.min(maximumWidth, windowWidth - 32 - 48))
    readonly property real buttonsWidth: (showsCancel ? cancelButton.implicitWidth + 8 : 0)
                                         + (showsExtra ? extraButton.implicitWidth + 8 : 0)
                                         + confirmButton.implicitWidth
    readonly property alias card: card
    readonly property Item confirmButton: stacked ? confirmButton : confirmInline
    readonly property Item cancelButton: cancelButton
    readonly property Item extraButton: extraButton
    readonly property alias input: inputField

    signal closed(var result)

    function confirm() {
        if (inputController !== null && typeof inputValidator === "function") {
            const message = inputValidator(inputController.text)
            inputError = message ? String(message) : ""
            if (inputError !== "") {
                inputField.forceActiveFocus()
                return
            }
        }
        if (typeof confirmAction === "function") confirmAction()
        finish(true)
    }
    function cancel() {
        if (typeof cancelAction === "function") cancelAction()
        finish(false)
    }
    function extra() {
        extraAction()
        closed(undefined)
        DialogHost.closeDialogOf(root)
    }
    function finish(answer) {
        closed(answer)
        DialogHost.closeDialogOf(root, answer, true)
    }

    Rectangle {
        id: card
        objectName: "dialogCard"
        anchors.centerIn: parent
        width: root.bodyWidth + 48
        height: Math.min(column.implicitHeight + 48, root.windowHeight - 32)
        radius: 36
        color: root.backgroundColor

        MouseArea { anchors.fill: parent }

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: 24
            contentHeight: column.implicitHeight
            clip: contentHeight > height
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: column
                width: scroller.width
                spacing: 16

                TextTitleLarge {
                    text: root.title
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                TextBodyLarge {
                    visible: root.message !== ""
                    text: root.message
                    Layout.fillWidth: true
                }
                Loader {
                    active: root.content !== null
                    visible: active
                    sourceComponent: root.content
                    Layout.fillWidth: true
                }
                ColumnLayout {
                    visible: root.inputController !== null
                    spacing: 4
                    Layout.fillWidth: true
                    TextBodyMedium {
                        visible: root.inputLabel !== ""
                        text: root.inputLabel
                        Layout.fillWidth: true
                    }
                    TextField {
                        id: inputField
                        objectName: "dialogInput"
                        Layout.fillWidth: true
                        text: root.inputController ? root.inputController.text : ""
                        onTextEdited: {
                            if (root.inputController) root.inputController.text = text
                            root.inputError = ""
                        }
                        placeholderText: root.inputHint
                        placeholderTextColor: Qt.rgba(0, 0, 0, 0.38)
                        color: "black"
                        font: ThemeHelpers.bodyLarge.font
                        horizontalAlignment: root.numeric ? TextInput.AlignHCenter : TextInput.AlignLeft
                        inputMethodHints: root.numeric ? Qt.ImhDigitsOnly : Qt.ImhNone
                        validator: RegularExpressionValidator { regularExpression: root.numeric ? /[0-9]*/ : /[\s\S]*/ }
                        leftPadding: 16
                        rightPadding: 16
                        topPadding: 12
                        bottomPadding: 12
                        background: Rectangle {
                            radius: 24
                            color: "white"
                            border.width: root.inputError !== "" ? 2 : 0
                            border.color: ThemeHelpers.error
                        }
                        focus: root.inputController !== null
                        Component.onCompleted: if (root.inputController !== null) Qt.callLater(() => inputField.forceActiveFocus())
                    }
                    TextBodyMedium {
                        objectName: "dialogInputError"
                        visible: root.inputError !== ""
                        text: root.inputError
                        color: ThemeHelpers.error
                        leftPadding: 16
                        Layout.fillWidth: true
                    }
                }
                GridLayout {
                    id: actions
                    objectName: "dialogActions"
                    Layout.fillWidth: !root.stacked
                    Layout.alignment: root.stacked ? Qt.AlignHCenter : Qt.AlignRight
                    flow: root.stacked ? GridLayout.TopToBottom : GridLayout.LeftToRight
                    rows: root.stacked ? 3 : 1
                    columnSpacing: 8
                    rowSpacing: 8
                    Item { visible: !root.stacked; Layout.fillWidth: true; implicitHeight: 1 }
                    ButtonPrimary {
                        id: confirmButton
                        objectName: "confirmButton"
                        visible: root.stacked
                        label: root.confirmLabel
                        icon: root.effectiveConfirmIcon
                        backgroundColor: root.confirmFill
                        foregroundColor: root.confirmText
                        pressAction: root.confirm
                        Layout.alignment: Qt.AlignHCenter
                    }
                    ButtonOutlined {
                        id: cancelButton
                        objectName: "cancelButton"
                        visible: root.showsCancel
                        label: root.cancelLabel
                        icon: Icons.Close
                        pressAction: root.cancel
                        Layout.alignment: Qt.AlignHCenter
                    }
                    ButtonOutlined {
                        id: extraButton
                        objectName: "extraButton"
                        visible: root.showsExtra
                        label: root.extraLabel
                        icon: root.extraIcon
                        pressAction: root.extra
                        Layout.alignment: Qt.AlignHCenter
                    }
                    ButtonPrimary {
                        id: confirmInline
                        objectName: "confirmButtonInline"
                        visible: !root.stacked
                        label: root.confirmLabel
                        icon: root.effectiveConfirmIcon
                        backgroundColor: root.confirmFill
                        foregroundColor: root.confirmText
                        pressAction: root.confirm
                    }
                }
            }
        }
    }
}
