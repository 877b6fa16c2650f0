import QtQuick
import Halvex

// Brand, picture, document, caption and error views with German sample data.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property bool wide: width >= 1200

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + 32
        clip: true
        Row {
            id: content
            x: 16
            y: 16
            spacing: 16
            Column {
                width: page.wide ? 460 : (page.width - 48) / 2
                spacing: 16
                TitleLogo { anchors.horizontalCenter: parent.horizontalCenter }
                Row {
                    spacing: 12
                    ImageNetwork { width: 72; height: 72; radius: 36; url: "asset://assets/images/halvexlogo.webp" }
                    ImageNetwork { width: 72; height: 72; radius: 16; url: "https://tracker.example.com/p.png" }
                    Row { IconBirthday {}
                        TextBodyMedium { text: " Lena Wagner"; color: ThemeHelpers.onPrimary } }
                }
                AppFeedback { width: parent.width }
                Publisher { width: parent.width }
                ClickableListItem { width: parent.width; itemTitle: "Nutzungsbedingungen" }
                Version { width: parent.width; version: "1.4.2" }
                BuildErrorView { width: parent.width; height: 260 }
            }
            Column {
                width: page.wide ? page.width - 460 - 48 : (page.width - 48) / 2
                spacing: 16
                PracticeDocumentPaper {
                    width: parent.width
                    kind: "einwilligung"
                    formal: true
                    text: "# Einwilligung in die Behandlung\nIch willige ein, dass Praxis Wagner meine Daten zur Behandlung verarbeitet.\n- Terminplanung und Erinnerungen\n- Abrechnung mit meiner Krankenkasse\nDiese Einwilligung kann ich jederzeit widerrufen."
                    appendixBlocks: PracticeDocuments.termsOfUse().slice(0, 7)
                    date: new Date(2026, 11, 15)
                }
            }
        }
    }
}
