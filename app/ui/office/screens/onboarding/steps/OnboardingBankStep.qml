import QtQuick
import Halvex

// Connecting the practice's bank account: "Bank verbinden" opens the bank's sign-in in the browser.
WizardStepShell {
    id: step
    objectName: "onboardingBankStep"
    property OnboardingViewModel viewModel: null
    readonly property OnboardingConnectModel model: viewModel ? viewModel.connectStep : null
    readonly property bool started: model ? model.bankStarted : false

    icon: 0xE84F
    eyebrow: "Bank-Anbindung"
    title: "Verbinde dein Praxiskonto"

    Column {
        width: parent.width
        spacing: 12
        TextBodyMedium {
            objectName: "bankIntro"
            visible: !step.started
            width: parent.width
            wrapMode: Text.WordWrap
            text: "„Bank verbinden\" öffnet die Anmeldung deiner Bank in einem neuen Fenster. Du kannst diesen Schritt auch überspringen und die Verbindung später unter Praxis → Rechnungsdaten herstellen."
            onPrimaryContainer: true
        }
        Row {
            objectName: "bankStarted"
            visible: step.started
            width: parent.width
            spacing: 10
            VamorIcon { id: okIcon; codePoint: 0xE86C; size: 24; color: ThemeHelpers.primaryColor }
            TextBodyMedium {
                width: parent.width - okIcon.width - 10
                wrapMode: Text.WordWrap
                text: "Die Bank-Anmeldung wurde im Browser geöffnet. Schließe sie dort ab — den Status siehst du danach unter Praxis → Rechnungsdaten."
                onPrimaryContainer: true
            }
        }
        TextBodySmall {
            objectName: "bankError"
            visible: text !== ""
            width: parent.width
            wrapMode: Text.WordWrap
            text: step.model ? step.model.bankError : ""
            color: ThemeHelpers.error
        }
    }
}
