import QtQuick
import Halvex

// "Footer mit KI": a short description becomes the footer's HTML in the editor (nothing is saved yet).
// "Erzeugen" sends one request at a time; the dialog closes when the editor has the result.
DialogAlertContent {
    id: root
    objectName: "footerAiDialog"
    property CommunicationViewModel viewModel: null
    property bool busy: false
    readonly property string description: descriptionText.text

    title: "Footer mit KI"
    closeOnAction: false
    cancelLabel: "Abbrechen"
    cancelAction: () => root.close()
    confirmLabel: busy ? "Erzeuge…" : "Erzeugen"
    confirmIcon: 0xE65F
    confirmAction: () => root.generate()

    TextController { id: descriptionText }

    function generate() {
        if (busy || descriptionText.text.trim() === "" || !viewModel) return
        busy = true
        viewModel.generateFooter(descriptionText.text).then(ok => {
            root.busy = false
            if (ok === true) root.close()
        })
    }

    content: Column {
        width: root.contentWidth
        spacing: 16
        TextBodyMedium {
            width: parent.width
            color: ThemeHelpers.onPrimary
            text: "Beschreibe kurz, was im Footer stehen soll (z. B. Praxisname, Adresse, Telefon, Website). Es wird nur ein kleiner Footer erstellt."
        }
        FieldOutlinedText {
            objectName: "footerDescription"
            width: parent.width
            controller: descriptionText
            hint: "z. B. Physiotherapie am Markt, Marktstraße 4, 0351 123456"
            minLines: 2
            maxLines: 4
            autofocus: true
            enabled: !root.busy
            borderColor: ThemeHelpers.secondaryColor
        }
    }
}
