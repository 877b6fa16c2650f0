import QtQuick
import QtQuick.Layouts
import Halvex

// "Anrede": the patient picks "Du" or "Sie"; the dialog closes with "informal" or "formal", or with
// nothing on "Abbrechen". It is opened so that a tap beside it does not close it.
Item {
    id: root
    objectName: "questionnaireSalutationDialog"
    property real windowWidth: width
    property real windowHeight: height

    function choose(value) { DialogHost.closeDialogOf(root, value, true) }
    function cancel() { DialogHost.closeDialogOf(root) }

    Rectangle {
        id: card
        objectName: "dialogCard"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(420, root.windowWidth - 32 - 48)) + 48
        height: Math.min(column.implicitHeight + 48, root.windowHeight - 32)
        radius: 36
        color: ThemeHelpers.primaryColor
        MouseArea { anchors.fill: parent }
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16
            TextTitleLarge {
                text: "Anrede"
                color: ThemeHelpers.onPrimary
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            SalutationQuestionView {
                Layout.fillWidth: true
                onPrimaryText: true
                selectAction: value => root.choose(value)
            }
            ButtonOutlined {
                objectName: "cancelButton"
                label: "Abbrechen"
                icon: Icons.Close
                pressAction: root.cancel
                Layout.alignment: Qt.AlignHCenter
            }
        }
    }
}
