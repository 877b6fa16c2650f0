import QtQuick
import Halvex

// One text field with save and cancel: "Speichern" hands the text to the save action (not
// awaited) and closes the dialog.
DialogAlertContent {
    id: root
    objectName: "dialogTextInput"
    property string fieldLabel: ""
    property string initialText: ""
    // Receives the entered text.
    property var saveAction: null
    property string extraLabel: ""
    property int extraIcon: Icons.More
    property var extraAction: null
    readonly property TextController controller: TextController { text: root.initialText }

    confirmLabel: "Speichern"
    cancelLabel: "Abbrechen"
    closeOnAction: true
    secondExtraLabel: extraLabel
    secondExtraIcon: extraIcon
    secondExtraAction: extraAction
    confirmAction: function() { if (typeof root.saveAction === "function") root.saveAction(root.controller.text) }

    content: FieldText {
        objectName: "dialogTextField"
        label: root.fieldLabel
        textColor: ThemeHelpers.onPrimary
        controller: root.controller
        autofocus: true
        onSubmitted: root.confirmButton.pressAction()
    }
}
