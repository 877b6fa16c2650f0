import QtQuick
import Halvex

// "Datenschutz & Einwilligungen": whether the patient agreed to the privacy statement and the consent
// declaration in their current versions. While one is open (and the device is not in a therapist's
// session) the card is plain with the open count and offers the questionnaire on this device and its
// link as a QR code; the buttons read "Fragebogen" and "QR-Code" when the full labels do not fit.
Section {
    id: root
    // [{key, label, status}] and whether the card asks for attention.
    property var consents: []
    property bool attention: false
    property int pendingCount: 0
    property var openQuestionnaireAction: null
    property var qrCodeAction: null

    readonly property bool shortLabels: metrics1.advanceWidth + 72 + metrics2.advanceWidth + 72 + 4 > width - 2 * padding

    title: "Datenschutz & Einwilligungen"
    subtitle: "Unterschriften & Dokumente"
    icon: 0xE897
    darkSurface: !attention
    borderColor: attention ? "white" : defaultBorderColor
    counter: attention ? pendingCount : 0
    padding: 16

    TextMetrics { id: metrics1; font: ThemeHelpers.styledFont(ThemeHelpers.titleMedium); text: "Fragebogen für Patienten" }
    TextMetrics { id: metrics2; font: ThemeHelpers.styledFont(ThemeHelpers.titleMedium); text: "QR-Code erstellen" }

    Column {
        width: parent.width
        spacing: 8
        Repeater {
            model: root.consents
            delegate: ConsentRow {
                required property var modelData
                objectName: "consentRow_" + modelData.key
                label: modelData.label
                status: modelData.status
                textColor: root.foreground
                onLightBackground: root.attention
                attention: root.attention
            }
        }
        Item { width: 1; height: 0; visible: root.attention }
        Row {
            objectName: "consentButtons"
            visible: root.attention
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            ButtonPrimary {
                objectName: "consentQuestionnaireButton"
                label: root.shortLabels ? "Fragebogen" : "Fragebogen für Patienten"
                icon: 0xE873
                pressAction: root.openQuestionnaireAction
            }
            ButtonPrimary {
                objectName: "consentQrButton"
                label: root.shortLabels ? "QR-Code" : "QR-Code erstellen"
                icon: 0xEF6B
                pressAction: root.qrCodeAction
            }
        }
    }
}
