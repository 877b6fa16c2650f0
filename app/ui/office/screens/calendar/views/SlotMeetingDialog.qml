import QtQuick
import QtQuick.Layouts
import Halvex

// A slot during a practice meeting: "Termin trotzdem erstellen" closes with "create", "Meetings
// verwalten" with "manage", "Abbrechen" without a result.
DialogAlertContent {
    id: root
    objectName: "slotMeetingDialog"
    title: "Meeting"
    contentOnly: true

    property string message: ""
    property color therapistColor: ThemeHelpers.primaryColor

    function choose(action) { DialogHost.closeDialogOf(root, action, true) }

    content: Component {
        ColumnLayout {
            spacing: 0
            TextBodyMedium {
                objectName: "slotMeetingMessage"
                text: root.message
                color: ThemeHelpers.onPrimary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Item { implicitHeight: 24 }
            ButtonPrimary {
                objectName: "slotMeetingCreate"
                label: "Termin trotzdem erstellen"
                icon: 0xE6DA
                iconRounded: true
                backgroundColor: root.therapistColor
                alignEnd: true
                pressAction: function() { root.choose("create") }
            }
            Item { implicitHeight: 8 }
            ButtonPrimary {
                objectName: "slotMeetingManage"
                label: "Meetings verwalten"
                icon: 0xE8B8
                iconRounded: true
                backgroundColor: root.therapistColor
                alignEnd: true
                pressAction: function() { root.choose("manage") }
            }
            Item { implicitHeight: 24 }
            ButtonPrimary {
                objectName: "slotMeetingCancel"
                label: "Abbrechen"
                icon: 0xE5CD
                backgroundColor: ThemeHelpers.primaryColor
                Layout.alignment: Qt.AlignRight
                pressAction: function() { root.close() }
            }
        }
    }
}
