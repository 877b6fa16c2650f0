import QtQuick
import Halvex

// One text field with save and cancel: "Speichern" hands the text to the save action (not awaited) and
// closes the dialog; with a check that refuses the text, the dialog stays open with its message under
// the field and the text as typed.
DialogAlertContent {
    id: root
    objectName: "dialogTextInput"
    property string fieldLabel: ""
    property string initialText: ""
    // Receives the entered text.
    property var saveAction: null
    // function(text) → the field's message, or "" when the text may be saved; null: no check.
    property var checkAction: null
    property string extraLabel: ""
    property int extraIcon: Icons.More
    property var extraAction: null
    readonly property TextController controller: TextController { text: root.initialText }
    // The check's message of the last "Speichern"; cleared by typing.
    property string fieldError: ""

    confirmLabel: "Speichern"
    cancelLabel: "Abbrechen"
    closeOnAction: fieldError === ""
    secondExtraLabel: extraLabel
    secondExtraIcon: extraIcon
    secondExtraAction: extraAction
    confirmAction: function() {
        const refused = typeof root.checkAction === "function" ? root.checkAction(root.controller.text) : ""
        root.fieldError = refused ? String(refused) : ""
        if (root.fieldError === "" && typeof root.saveAction === "function") root.saveAction(root.controller.text)
    }
    // Leaving always closes.
    cancelAction: function() { root.fieldError = "" }

    content: FieldText {
        objectName: "dialogTextField"
        label: root.fieldLabel
        textColor: ThemeHelpers.onPrimary
        controller: root.controller
        autofocus: true
        errorText: root.fieldError
        onEdited: root.fieldError = ""
        onSubmitted: root.confirmButton.pressAction()
    }
}
