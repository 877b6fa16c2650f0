import QtQuick
import QtQuick.Layouts
import Halvex

// "Zahlungsgrund": why an invoice is marked paid by hand. A suggestion replaces the reason's text
// (cursor at its end, the field focused); "Bestätigen" closes the dialog with the trimmed reason and
// is enabled only while it is not blank; "Abbrechen" closes it without a result.
Item {
    id: root
    objectName: "manualPaymentReasonDialog"

    // The window the dialog lies in (the host covers it).
    property real windowWidth: width
    property real windowHeight: height

    readonly property var suggestions: ["Bar bezahlt", "Mit Karte bezahlt", "Kontoeingang"]
    readonly property TextController controller: TextController {}
    readonly property bool canConfirm: controller.text.trim() !== ""
    readonly property real bodyWidth: Math.max(0, Math.min(480, windowWidth - 32 - 48))
    readonly property alias field: field
    readonly property alias confirmButton: confirm
    readonly property alias cancelButton: cancel

    function selectSuggestion(text) {
        controller.text = text
        field.focusInput()
        if (field.input) field.input.cursorPosition = field.input.length
    }
    function confirmReason() {
        const reason = controller.text.trim()
        if (reason !== "") DialogHost.closeDialogOf(root, reason, true)
    }

    Rectangle {
        id: card
        objectName: "dialogCard"
        anchors.centerIn: parent
        width: root.bodyWidth + 48
        height: Math.min(column.implicitHeight + 48, root.windowHeight - 32)
        radius: 36
        color: ThemeHelpers.primaryColor

        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            anchors.margins: 24
            contentHeight: column.implicitHeight
            clip: contentHeight > height
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: column
                width: root.bodyWidth
                spacing: 16

                TextTitleLarge {
                    objectName: "dialogTitle"
                    text: "Zahlungsgrund"
                    color: ThemeHelpers.onPrimary
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                TextBodyMedium {
                    objectName: "dialogMessage"
                    text: "Bitte den Grund angeben, warum die Rechnung manuell als bezahlt markiert wird."
                    color: ThemeHelpers.onPrimary
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: suggestionFlow.height
                    Flow {
                        id: suggestionFlow
                        objectName: "reasonSuggestions"
                        // As wide as the buttons on one line, at most the dialog's: centred, wrapping.
                        readonly property real oneLine: {
                            let w = 0
                            for (let i = 0; i < children.length; ++i)
                                if (children[i].visible && children[i].implicitWidth > 0) w += children[i].implicitWidth + 8
                            return Math.max(0, w - 8)
                        }
                        width: Math.min(parent.width, oneLine)
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 8
                        Repeater {
                            model: root.suggestions
                            ButtonOutlined {
                                required property string modelData
                                objectName: "suggestion_" + modelData
                                label: modelData
                                pressAction: () => root.selectSuggestion(modelData)
                            }
                        }
                    }
                }
                FieldText {
                    id: field
                    objectName: "reasonField"
                    Layout.fillWidth: true
                    label: "Grund"
                    textColor: ThemeHelpers.onPrimary
                    controller: root.controller
                    autofocus: true
                    onSubmitted: root.confirmReason()
                }
                Row {
                    Layout.alignment: Qt.AlignRight
                    spacing: 8
                    ButtonOutlined {
                        id: cancel
                        objectName: "reasonCancel"
                        label: "Abbrechen"
                        icon: 0xE5CD
                        pressAction: () => DialogHost.closeDialogOf(root)
                    }
                    ButtonSecondary {
                        id: confirm
                        objectName: "reasonConfirm"
                        label: "Bestätigen"
                        icon: 0xE668
                        pressAction: root.canConfirm ? () => root.confirmReason() : null
                    }
                }
            }
        }
    }
}
