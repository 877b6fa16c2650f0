import QtQuick
import QtQuick.Layouts
import Halvex

// The text fields in their states, with a patient's data.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property bool wide: width >= 1200
    readonly property real cardWidth: wide ? (width - 64) / 3 : (width - 48) / 2

    component Card: Rectangle {
        default property alias body: column.data
        property string title
        property alias titleColor: cardTitle.color
        width: page.cardWidth
        implicitHeight: column.implicitHeight + 32
        radius: 16
        color: ThemeHelpers.withAlpha("white", 0.08)
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            TextTitleMedium { id: cardTitle; text: parent.parent.title; Layout.fillWidth: true }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: flow.implicitHeight + 32
        clip: true
        Flow {
            id: flow
            x: 16
            y: 16
            width: page.width - 32
            spacing: 16

            Card {
                title: "Patient bearbeiten"
                color: ThemeHelpers.primaryContainer
                titleColor: ThemeHelpers.onPrimaryContainer
                Surface.contentColor: ThemeHelpers.onPrimaryContainer
                FieldText { label: "Vorname"; required: true; controller: TextController { text: "Lena" }
                    Layout.fillWidth: true }
                FieldText { label: "Nachname"; required: true; highlightWhenEmpty: true; controller: TextController {}
                    Layout.fillWidth: true }
                FieldText {
                    id: mail
                    label: "E-Mail"; isEmail: true; controller: TextController { text: "lena.wagner@praxis" }
                    Layout.fillWidth: true
                    Component.onCompleted: validate()
                }
                FieldText {
                    id: phone
                    label: "Telefon"; isPhone: true; required: true; controller: TextController { text: "" }
                    Layout.fillWidth: true
                    Component.onCompleted: validate()
                }
                FieldText { label: "Krankenkasse"; hint: "z. B. AOK Nordost"; autofocus: true; controller: TextController {}
                    Layout.fillWidth: true }
                FieldText {
                    label: "Notiz"; multiline: true; minLines: 2; maxLines: 4
                    controller: TextController { text: "Knie links nach Kreuzband-OP.\nÜbungen für zu Hause besprochen." }
                    Layout.fillWidth: true
                }
            }

            Card {
                title: "Kontaktdaten (Ansicht)"
                FieldText { readMode: true; label: "Telefon"; isPhone: true; controller: TextController { text: "+49 30 1234-567" }
                    Layout.fillWidth: true }
                FieldText { readMode: true; label: "E-Mail"; isEmail: true; controller: TextController { text: "lena.wagner@praxis-nord.de" }
                    Layout.fillWidth: true }
                FieldText { readMode: true; label: "Adresse"; isAddress: true; controller: TextController { text: "Hauptstraße 5\n10115 Berlin" }
                    Layout.fillWidth: true }
                FieldText {
                    readMode: true; label: "Diagnose"; noticeText: "Aus dem Rezept vom 03.03.2025 übernommen."
                    controller: TextController { text: "M23.2 Meniskusschaden, Innenmeniskus" }
                    Layout.fillWidth: true
                }
                FieldText { readMode: true; label: "Hausarzt"; controller: TextController {}
                    editRequestAction: function() {}; Layout.fillWidth: true }
                FieldText { readMode: true; label: "Zweitkontakt"; controller: TextController {}
                    Layout.fillWidth: true }
            }

            Card {
                title: "Suche und Anmeldung"
                FieldOutlinedSearch { controller: TextController {}
                    showFilterButton: true; filterAction: function() {}; Layout.fillWidth: true }
                FieldOutlinedSearch { controller: TextController { text: "Wag" }
                    Layout.fillWidth: true }
                FieldOutlinedText { hint: "E-Mail-Adresse"; controller: TextController {}
                    borderColor: ThemeHelpers.secondaryColor; Layout.fillWidth: true }
                FieldOutlinedText { hint: "Passwort"; isPassword: true; controller: TextController { text: "Sonnenhof2025" }
                    Layout.fillWidth: true }
                FieldOutlinedText {
                    id: shown
                    hint: "Passwort"; isPassword: true; controller: TextController { text: "Sonnenhof2025" }
                    Layout.fillWidth: true
                    Component.onCompleted: obscured = false
                }
            }

            Card {
                title: "Praxis einrichten"
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: wizard.implicitHeight + 32
                    radius: 16
                    color: "white"
                    ColumnLayout {
                        id: wizard
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 12
                        FieldInput { label: "Praxisname"; controller: TextController { text: "Physiotherapie Sonnenhof" }
                    Layout.fillWidth: true }
                        FieldInput { label: "Website"; hint: "https://"; controller: TextController {}
                    Layout.fillWidth: true }
                    }
                }
            }

            Card {
                title: "Feldpaare"
                FieldPairRow {
                    Layout.fillWidth: true
                    leftField: FieldText { label: "PLZ"; controller: TextController { text: "10115" } }
                    rightField: FieldText { label: "Ort"; controller: TextController { text: "Berlin" } }
                }
                TextBodySmall { text: "Unter 600 px Fensterbreite:"; opacity: 0.7 }
                FieldPairRow {
                    Layout.fillWidth: true
                    windowWidth: 560
                    leftField: FieldText { label: "Vorname"; controller: TextController { text: "Mehmet" } }
                    rightField: FieldText { label: "Nachname"; controller: TextController { text: "Öztürk" } }
                }
            }
        }
    }
}
