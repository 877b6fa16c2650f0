import QtQuick
import QtQuick.Layouts
import Halvex

// Which of the patient's prescriptions of one therapy type a control bar plans: the current one
// first (highlighted, not choosable), then the alternatives. A tap on another closes the dialog with
// its id; "Abbrechen", "OK" and a tap outside only close it.
DialogAlertContent {
    id: root
    objectName: "finderPrescriptionSwitchDialog"
    // [{id, text, current}]
    property var entries: []
    property string message: ""

    confirmLabel: "OK"
    cancelLabel: "Abbrechen"
    closeOnAction: true

    content: ColumnLayout {
        spacing: 8
        TextBodyLarge {
            objectName: "switchDialogText"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: ThemeHelpers.onPrimary
            text: root.message
        }
        Repeater {
            model: root.entries
            delegate: Rectangle {
                id: entry
                required property var modelData
                objectName: modelData.current ? "switchEntryCurrent" : "switchEntry"
                Layout.fillWidth: true
                implicitHeight: label.implicitHeight + 20
                radius: 16
                color: modelData.current ? ThemeHelpers.secondaryColor
                       : area.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.secondaryColor, 0.2) : "transparent"
                border.width: modelData.current ? 0 : 1
                border.color: ThemeHelpers.secondaryColor
                TextTitleSmall {
                    id: label
                    objectName: "switchEntryText"
                    x: 16
                    width: parent.width - 32 - (check.visible ? 28 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    color: entry.modelData.current ? ThemeHelpers.onSecondary : ThemeHelpers.onPrimary
                    text: entry.modelData.text
                }
                Icon {
                    id: check
                    visible: !!entry.modelData.current
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: 0xE5CA
                    size: 20
                    color: ThemeHelpers.onSecondary
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    enabled: !entry.modelData.current
                    hoverEnabled: true
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: DialogHost.closeDialogOf(root, entry.modelData.id, true)
                }
            }
        }
    }
}
