import QtQuick
import QtQuick.Layouts
import Halvex

// The slot action chooser: a patient appointment, a blocker or an absence for the slot. Closes with
// "patientAppointment", "blocker" or "absence", or without a result on "Abbrechen".
DialogAlertContent {
    id: root
    objectName: "slotActionDialog"
    title: "Neu erstellen"
    contentOnly: true

    // "Name · dd.MM.yyyy, HH:mm – HH:mm Uhr"
    property string slotLine: ""

    function choose(action) { DialogHost.closeDialogOf(root, action, true) }

    content: Component {
        ColumnLayout {
            spacing: 0
            TextBodyMedium {
                objectName: "slotActionLine"
                text: root.slotLine
                color: ThemeHelpers.onPrimary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Item { implicitHeight: 24 }
            ButtonPrimary {
                objectName: "slotActionPatientAppointment"
                label: "Patiententermin"
                icon: 0xE6DA
                iconRounded: true
                backgroundColor: ThemeHelpers.primaryContainer
                foregroundColor: ThemeHelpers.onPrimaryContainer
                minimumWidth: 260
                Layout.alignment: Qt.AlignHCenter
                pressAction: function() { root.choose("patientAppointment") }
            }
            Item { implicitHeight: 8 }
            ButtonPrimary {
                objectName: "slotActionBlocker"
                label: "Freier Termin"
                icon: 0xE615
                backgroundColor: ThemeHelpers.primaryContainer
                foregroundColor: ThemeHelpers.onPrimaryContainer
                minimumWidth: 260
                Layout.alignment: Qt.AlignHCenter
                pressAction: function() { root.choose("blocker") }
            }
            Item { implicitHeight: 8 }
            ButtonPrimary {
                objectName: "slotActionAbsence"
                label: "Abwesenheit"
                icon: 0xEB3E
                backgroundColor: ThemeHelpers.primaryContainer
                foregroundColor: ThemeHelpers.onPrimaryContainer
                minimumWidth: 260
                Layout.alignment: Qt.AlignHCenter
                pressAction: function() { root.choose("absence") }
            }
            Item { implicitHeight: 24 }
            ButtonOutlined {
                objectName: "slotActionCancel"
                label: "Abbrechen"
                icon: 0xE5CD
                Layout.alignment: Qt.AlignRight
                pressAction: function() { root.close() }
            }
        }
    }
}
