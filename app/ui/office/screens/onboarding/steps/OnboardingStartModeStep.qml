import QtQuick
import Halvex

// Demo practice or the practice's own data: two cards, none chosen at first.
WizardStepShell {
    id: step
    objectName: "onboardingStartModeStep"
    property OnboardingViewModel viewModel: null
    readonly property string mode: viewModel ? viewModel.state.startMode : ""
    icon: 0xEB9B
    eyebrow: "Start"
    title: "Wie möchtest du loslegen?"
    description: "Schau dir halvex mit einer fertigen Demo-Praxis an oder richte gleich deine eigene Praxis ein. Später lässt sich alles ändern."

    Column {
        width: parent.width
        spacing: 8
        WizardChoiceCard {
            objectName: "startModeDemo"
            icon: 0xE8F9
            title: "Demo-Praxis öffnen"
            description: "Sofort startklar mit Beispiel-Therapeuten, 50 Patienten und Terminen — perfekt zum Ausprobieren."
            selected: step.mode === "demo"
            tapAction: () => step.viewModel.chooseStartMode("demo")
        }
        WizardChoiceCard {
            objectName: "startModeOwn"
            icon: 0xEA12
            title: "Eigene Praxis einrichten"
            description: "In wenigen Schritten deine Praxisdaten, Therapeuten und Einstellungen anlegen."
            selected: step.mode === "own"
            tapAction: () => step.viewModel.chooseStartMode("own")
        }
    }
}
