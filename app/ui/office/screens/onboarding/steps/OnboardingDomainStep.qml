import QtQuick
import Halvex

// The practice's own sender address: a suggestion from the practice's e-mail address or web site, the
// address field, and once the domain is connected the DNS records to enter at the domain's provider.
WizardStepShell {
    id: step
    objectName: "onboardingDomainStep"
    property OnboardingViewModel viewModel: null
    readonly property OnboardingConnectModel model: viewModel ? viewModel.connectStep : null

    icon: 0xE0E6
    eyebrow: "Eigene Absender-Adresse"
    title: "Von welcher Adresse sollen E-Mails kommen?"

    onModelChanged: if (model) model.prefillSenderEmail()

    Column {
        width: parent.width
        spacing: 12
        Flow {
            objectName: "senderChips"
            visible: step.model ? step.model.senderChips.length > 0 : false
            width: parent.width
            spacing: 8
            Repeater {
                model: step.model ? step.model.senderChips : []
                WizardChoiceChip {
                    required property string modelData
                    required property int index
                    objectName: "senderChip_" + index
                    label: modelData
                    selected: step.viewModel && step.viewModel.senderEmailInput.text.trim() === modelData
                    tapAction: () => step.model.setSenderLocalPart(modelData.split("@")[0])
                }
            }
        }
        Loader {
            width: parent.width
            active: step.viewModel !== null
            sourceComponent: FieldInput {
                objectName: "senderEmailField"
                controller: step.viewModel.senderEmailInput
                label: "Absender-E-Mail-Adresse"
                hint: "z. B. " + step.model.exampleAddress
                keyboardType: Qt.ImhEmailCharactersOnly
            }
        }
        TextBodySmall {
            objectName: "domainError"
            visible: text !== ""
            width: parent.width
            wrapMode: Text.WordWrap
            text: step.model ? step.model.domainError : ""
            color: ThemeHelpers.error
        }
        Column {
            objectName: "domainConnected"
            visible: step.model ? step.model.domainConnected : false
            width: parent.width
            spacing: 8
            Row {
                width: parent.width
                spacing: 10
                VamorIcon { id: okIcon; codePoint: 0xE86C; size: 24; color: ThemeHelpers.primaryColor }
                TextBodyMedium {
                    width: parent.width - okIcon.width - 10
                    wrapMode: Text.WordWrap
                    text: "Domain verbunden. Trage die folgenden DNS-Einträge bei deinem Domain-Anbieter ein — die Prüfung läuft danach automatisch, und die Adresse wird als Absender verwendet, sobald die Domain bestätigt ist."
                    onPrimaryContainer: true
                }
            }
            Repeater {
                model: step.model ? step.model.dnsRecords : []
                DnsRecordCard {
                    required property var modelData
                    width: parent.width
                    record: modelData
                    onLightBackground: true
                }
            }
        }
    }
}
