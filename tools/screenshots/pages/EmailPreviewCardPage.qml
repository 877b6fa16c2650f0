import QtQuick
import QtQuick.Layouts
import Halvex

// The mail preview card with a template body filled with the sample values, and a bulk mailing.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property bool wide: width >= 1200

    readonly property string templateBody: "{{anrede_lieb}} {{patient_vorname}},\n\nhier sind deine neuen Termine:\n{{terminliste}}\n\n{{aufgaben}}\n\nViele Grüße\n{{praxis_name}}"
    readonly property string footer: "<p><b>Physiotherapie am Stadtpark</b><br>Parkstraße 12 · 80331 München<br>Tel. <a href=\"tel:+49891234567\">089 1234567</a> · <a href=\"https://praxis.example\">praxis.example</a></p>"

    Flickable {
        anchors.fill: parent
        contentHeight: grid.implicitHeight + 32
        clip: true

        GridLayout {
            id: grid
            x: 16
            y: 16
            width: page.width - 32
            columns: page.wide ? 2 : 1
            columnSpacing: 16
            rowSpacing: 16

            EmailPreviewCard {
                recipientName: "Jonas Becker"
                recipientEmail: "jonas.becker@beispiel.de"
                subject: "Deine neuen Termine bei Physiotherapie am Stadtpark"
                bodyHtml: EmailPreview.previewBodyHtml(page.templateBody, false, { "{{praxis_name}}": "Physiotherapie am Stadtpark" })
                footerHtml: page.footer
                dateText: "Di., 24.03.2026"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
            }

            EmailPreviewCard {
                recipientName: "Sammel-E-Mail"
                recipientEmail: ""
                avatarLabel: "42"
                displayName: "42 Empfänger"
                addressLine: "lena.wagner@beispiel.de, mehmet.oeztuerk@beispiel.de, sophie.brandt@beispiel.de, jonas.schaefer@beispiel.de, annelie.hoffmann@beispiel.de"
                addressMaxLines: 1
                subject: "Neue Kurse im Frühjahr"
                bodyHtml: "<p>Liebe Patientinnen und Patienten,</p><p>ab April bieten wir <b>Rückenfit</b> und <i>Pilates</i> an:</p><ul><li>Montag, 18:00 Uhr</li><li>Donnerstag, 9:30 Uhr</li></ul><p onclick=\"alert(1)\">Anmeldung am Empfang oder per <a href=\"javascript:alert(1)\">Link</a>.</p><script>alert(1)</script>"
                footerHtml: page.footer
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
            }
        }
    }
}
