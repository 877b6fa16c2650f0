import QtQuick
import Halvex

// "E-Mail korrigieren": a mail that failed or was skipped, sent again to a corrected address or
// marked as ignored. Both actions answer a promise of a bool; the dialog closes on true and stays
// open on false. While one runs both buttons are disabled; sending needs a non-blank address.
DialogAlertContent {
    id: root
    objectName: "emailCorrectionDialog"
    property string statusLabel: ""
    property string subject: ""
    property string address: ""
    // function(address) → promise of bool, and function() → promise of bool.
    property var resendAction: null
    property var ignoreAction: null
    property bool busy: false
    // What the address field holds.
    property string typed: address
    readonly property string enteredAddress: typed.trim()

    title: "E-Mail korrigieren"
    confirmLabel: "Erneut senden"
    confirmIcon: FormIcons.Send
    firstExtraLabel: "Ignorieren"
    firstExtraIcon: Icons.Close
    cancelLabel: "Abbrechen"
    closeOnAction: false
    confirmAction: () => root.runAction(() => root.resendAction(root.enteredAddress))
    firstExtraAction: () => root.runAction(() => root.ignoreAction())
    cancelAction: () => root.close()

    Binding { target: root.confirmButton; property: "enabled"; value: !root.busy && root.enteredAddress !== "" }
    Binding { target: root.firstExtraButton; property: "enabled"; value: !root.busy }

    function runAction(start) {
        if (busy) return
        busy = true
        const done = ok => {
            root.busy = false
            if (ok === true) root.close()
        }
        const answer = start()
        if (answer && typeof answer.then === "function") answer.then(done)
        else done(answer)
    }

    content: Column {
        spacing: 8
        width: root.contentWidth
        TextBodyMedium {
            width: parent.width
            text: "Status: " + root.statusLabel
            color: ThemeHelpers.onPrimary
        }
        TextBodyMedium {
            width: parent.width
            text: "Betreff: " + root.subject
            color: ThemeHelpers.onPrimary
        }
        TextBodyMedium {
            width: parent.width
            text: "Neue E-Mail-Adresse (wird beim Patienten gespeichert):"
            color: ThemeHelpers.onPrimary
        }
        FieldText {
            objectName: "emailCorrectionField"
            width: parent.width
            label: "E-Mail-Adresse"
            initialValue: root.address
            isEmail: true
            onTextChanged: root.typed = text
        }
    }
}
