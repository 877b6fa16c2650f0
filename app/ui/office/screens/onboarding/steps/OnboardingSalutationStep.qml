import QtQuick
import Halvex

// "Du" or "Sie" for the patients; no card shows as chosen until one is tapped in this run.
WizardStepShell {
    id: step
    objectName: "onboardingSalutationStep"
    property OnboardingViewModel viewModel: null
    readonly property var st: viewModel ? viewModel.state : null
    function chosen(name) { return st !== null && st.salutationChosen && st.salutation === name }
    icon: 0xE0BF
    eyebrow: "Tonalität"
    title: "Wie möchtest du deine Patienten ansprechen?"
    description: "Das legt fest, wie halvex in Erinnerungen, E-Mails und Bestätigungen mit deinen Patienten spricht."

    Column {
        width: parent.width
        spacing: 8
        WizardChoiceCard {
            objectName: "salutationInformal"
            icon: 0xE7F2
            title: "Du"
            description: "Locker und persönlich. \"Hallo Lena, dein Termin …\""
            selected: step.chosen("informal")
            tapAction: () => step.viewModel.setSalutationName("informal")
        }
        WizardChoiceCard {
            objectName: "salutationFormal"
            icon: 0xEA67
            title: "Sie"
            description: "Formell und klassisch. \"Guten Tag Frau Schneider, Ihr Termin …\""
            selected: step.chosen("formal")
            tapAction: () => step.viewModel.setSalutationName("formal")
        }
    }
}
