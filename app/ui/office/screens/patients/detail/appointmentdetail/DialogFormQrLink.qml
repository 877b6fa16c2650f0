import QtQuick
import Halvex

// The questionnaire link of a patient as a QR code: "Link kopieren" hands it to the copy action and
// closes, "Schließen" only closes.
DialogAlertContent {
    id: root
    objectName: "dialogFormQrLink"
    property string url: ""
    // Copies the link and confirms it with a toast.
    property var copyLink: null

    title: "Fragebogen-Link"
    confirmLabel: "Link kopieren"
    confirmIcon: FieldIcons.Copy
    cancelLabel: "Schließen"
    closeOnAction: true
    confirmAction: function() { if (typeof root.copyLink === "function") root.copyLink() }

    content: Item {
        implicitWidth: 200
        implicitHeight: 200
        FormQrCode {
            objectName: "formQrCode"
            anchors.centerIn: parent
            width: 200
            height: 200
            url: root.url
        }
    }
}
