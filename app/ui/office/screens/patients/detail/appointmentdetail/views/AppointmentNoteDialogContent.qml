import QtQuick
import QtQuick.Layouts
import Halvex

// "Notiz": the appointment's note in a multi-line field; "Speichern" closes with the text,
// "Abbrechen" without a result.
DialogAlertContent {
    id: root
    objectName: "appointmentNoteDialog"
    property string initialNote: ""
    readonly property TextController controller: TextController { text: root.initialNote }

    title: "Notiz"
    confirmLabel: "Speichern"
    cancelLabel: "Abbrechen"
    closeOnAction: false
    confirmAction: function() { DialogHost.closeDialogOf(root, root.controller.text, true) }
    cancelAction: function() { root.close() }

    content: ColumnLayout {
        FieldText {
            objectName: "appointmentNoteField"
            label: "Notiz"
            textColor: ThemeHelpers.onPrimary
            controller: root.controller
            multiline: true
            minLines: 5
            maxLines: 10
            autofocus: true
            Layout.fillWidth: true
        }
    }
}
