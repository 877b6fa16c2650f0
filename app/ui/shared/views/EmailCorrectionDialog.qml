import QtQuick
import Halvex

// "E-Mail korrigieren": a mail that failed or was skipped, sent again to a corrected address or
// marked as ignored. Both actions answer a promise of a bool; the dialog closes on true and stays
// open on false (the action has shown why). While one runs both buttons are disabled and a press does
// nothing; sending a blank address does nothing. No cancel button: the usual dismissal closes it.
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
    readonly property string enteredAddress: addressText.text.trim()

    title: "E-Mail korrigieren"
    contentOnly: true

    TextController { id: addressText; text: root.address }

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
    function resend() {
        if (busy || enteredAddress === "" || typeof resendAction !== "function") return
        runAction(() => root.resendAction(root.enteredAddress))
    }
    function ignore() {
        if (busy || typeof ignoreAction !== "function") return
        runAction(() => root.ignoreAction())
    }

    content: Column {
        width: root.contentWidth
        TextBodyMedium {
            width: parent.width
            text: "Status: " + root.statusLabel
            color: ThemeHelpers.onPrimary
        }
        Item { width: 1; height: 4 }
        TextBodyMedium {
            width: parent.width
            text: "Betreff: " + root.subject
            color: ThemeHelpers.onPrimary
        }
        Item { width: 1; height: 16 }
        TextBodyMedium {
            width: parent.width
            text: "Neue E-Mail-Adresse (wird beim Patienten gespeichert):"
            color: ThemeHelpers.onPrimary
        }
        Item { width: 1; height: 8 }
        FieldOutlinedText {
            objectName: "emailCorrectionField"
            width: parent.width
            controller: addressText
            hint: "E-Mail-Adresse"
            keyboardType: Qt.ImhEmailCharactersOnly
            prefixIcon: Icons.Mail
            autofocus: true
            onSubmitted: root.resend()
        }
        Item { width: 1; height: 16 }
        Row {
            objectName: "emailCorrectionActions"
            anchors.right: parent.right
            spacing: 8
            ButtonOutlined {
                objectName: "emailCorrectionIgnore"
                label: "Ignorieren"
                icon: 0xE8F5
                pressAction: root.busy ? null : () => root.ignore()
            }
            ButtonPrimary {
                objectName: "emailCorrectionResend"
                label: "Erneut senden"
                icon: FormIcons.Send
                pressAction: root.busy ? null : () => root.resend()
            }
        }
    }
}
