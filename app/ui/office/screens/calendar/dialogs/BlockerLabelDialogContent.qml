import QtQuick
import QtQuick.Layouts
import Halvex

// The label of a new blocker ("Freier Termin"): the slot's line and an optional label. "Erstellen"
// closes with {label}, "Abbrechen" without a result.
DialogAlertContent {
    id: root
    objectName: "blockerLabelDialog"

    property string therapistName: ""
    // Therapist · date, start – end Uhr.
    property string slotLine: ""
    // The therapist's palette colour.
    property color accentColor: ThemeHelpers.secondaryColor
    readonly property TextController controller: TextController {}

    title: "Freier Termin"
    confirmLabel: "Erstellen"
    cancelLabel: "Abbrechen"
    actionColor: accentColor
    closeOnAction: false
    confirmAction: function() { DialogHost.closeDialogOf(root, { label: root.controller.text }, true) }
    cancelAction: function() { root.close() }

    content: ColumnLayout {
        spacing: 12
        TextBodyLarge {
            objectName: "blockerSlotLine"
            text: root.slotLine
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        FieldText {
            objectName: "blockerLabelField"
            label: "Beschriftung (optional)"
            textColor: ThemeHelpers.onPrimary
            controller: root.controller
            autofocus: true
            Layout.fillWidth: true
            onSubmitted: root.confirmButton.pressAction()
        }
    }
}
