import QtQuick
import Halvex

// The standard length of an appointment: four fixed lengths or the length of the booked treatments.
WizardStepShell {
    id: step
    objectName: "onboardingDurationStep"
    property OnboardingViewModel viewModel: null
    readonly property string preset: viewModel ? viewModel.state.durationPreset : ""
    icon: 0xE425
    eyebrow: "Terminplanung"
    title: "Wie lange ist die Standarddauer eines Termins?"
    description: "Das bestimmt, wie lang halvex einen Termin standardmäßig anlegt. Einzelne Termine kannst du später anpassen."

    readonly property var choices: [
        { name: "always15Minutes", icon: 0xE425, title: "15 Minuten", text: "Kurze Kassen-Termine, z. B. KG oder MT." },
        { name: "always20Minutes", icon: 0xE425, title: "20 Minuten", text: "Kurze Termine." },
        { name: "alwaysHalfHour", icon: 0xE8B5, title: "30 Minuten", text: "Die häufigste Termindauer." },
        { name: "alwaysHour", icon: 0xE8B5, title: "1 Stunde", text: "Längere Termine." },
        { name: "basedOnTreatments", icon: 0xE429, title: "Dynamisch je Behandlung", text: "Die Dauer ergibt sich aus den gebuchten Leistungen — KG, MT usw." }
    ]
    Column {
        width: parent.width
        spacing: 8
        Repeater {
            model: step.choices
            WizardChoiceCard {
                required property var modelData
                objectName: "duration_" + modelData.name
                icon: modelData.icon
                title: modelData.title
                description: modelData.text
                selected: step.preset === modelData.name
                tapAction: () => step.viewModel.setDurationPresetName(modelData.name)
            }
        }
    }
}
