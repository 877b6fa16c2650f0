import QtQuick
import Halvex

// "Automatisch über Cloudflare": how to create the API token, a link to Cloudflare's page for it and
// the token field. "Verbinden" closes with the entered text, "Abbrechen" without a result. The text is
// held only by the dialog.
DialogAlertContent {
    id: root
    objectName: "cloudflareTokenDialog"

    readonly property TextController controller: TextController {}
    readonly property string tokenPage: "https://dash.cloudflare.com/profile/api-tokens"

    title: "Automatisch über Cloudflare"
    confirmLabel: "Verbinden"
    confirmIcon: 0xE157
    cancelLabel: "Abbrechen"
    closeOnAction: false
    cancelAction: () => DialogHost.closeDialogOf(root)
    confirmAction: () => DialogHost.closeDialogOf(root, root.controller.text.trim(), true)

    content: Column {
        spacing: 12
        TextBodyMedium {
            width: parent.width
            wrapMode: Text.WordWrap
            color: ThemeHelpers.onPrimary
            text: "Läuft deine Domain über Cloudflare, kann halvex die DNS-Einträge automatisch setzen. So erstellst du den API-Token:"
        }
        Repeater {
            model: ["1. Auf \"Token bei Cloudflare erstellen\" tippen und anmelden.",
                    "2. Bei \"API-Token-Vorlagen\" die Vorlage \"Edit zone DNS\" wählen (enthält Zone:Read + DNS:Edit — genau diese Rechte werden gebraucht).",
                    "3. Unter \"Zone Resources\" deine Domain auswählen (Include → Specific zone → deine Domain).",
                    "4. Token erstellen, kopieren und hier einfügen."]
            TextBodySmall {
                required property string modelData
                width: parent.width
                wrapMode: Text.WordWrap
                color: ThemeHelpers.onPrimary
                text: modelData
            }
        }
        Item {
            objectName: "cloudflareTokenLink"
            width: link.implicitWidth
            height: link.implicitHeight
            Row {
                id: link
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: 0xE89E
                    size: 18
                    color: ThemeHelpers.onPrimary
                }
                TextBodyMedium {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Token bei Cloudflare erstellen"
                    font.underline: true
                    color: ThemeHelpers.onPrimary
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Qt.openUrlExternally(root.tokenPage)
            }
        }
        FieldText {
            objectName: "cloudflareTokenField"
            width: parent.width
            label: "Cloudflare API-Token"
            textColor: ThemeHelpers.onPrimary
            controller: root.controller
            autofocus: true
            onSubmitted: root.confirmButton.pressAction()
        }
    }
}
