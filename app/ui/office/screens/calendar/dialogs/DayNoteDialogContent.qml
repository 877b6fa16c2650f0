import QtQuick
import QtQuick.Layouts
import Halvex

// The note of one calendar day, with the day's public holiday above it. "Speichern" closes with
// {note}, "Abbrechen" without a result.
DialogAlertContent {
    id: root
    objectName: "dayNoteDialog"

    property string initialNote: ""
    // The public holiday's name; empty: none.
    property string holidayLabel: ""
    readonly property TextController controller: TextController { text: root.initialNote }

    confirmLabel: "Speichern"
    cancelLabel: "Abbrechen"
    closeOnAction: false
    confirmAction: function() { DialogHost.closeDialogOf(root, { note: root.controller.text }, true) }
    cancelAction: function() { root.close() }

    content: ColumnLayout {
        spacing: 8
        TextTitleSmall {
            objectName: "holidayHeading"
            visible: root.holidayLabel !== ""
            text: "Feiertag"
            font.weight: Font.DemiBold
        }
        TextBodyLarge {
            objectName: "holidayName"
            visible: root.holidayLabel !== ""
            text: root.holidayLabel
            Layout.fillWidth: true
            Layout.bottomMargin: 8
        }
        FieldText {
            objectName: "dayNoteField"
            hint: "Tagesnotiz eingeben"
            textColor: ThemeHelpers.onPrimary
            controller: root.controller
            multiline: true
            minLines: 4
            maxLines: 6
            autofocus: true
            Layout.fillWidth: true
        }
    }
}
