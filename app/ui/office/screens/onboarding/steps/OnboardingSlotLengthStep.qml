import QtQuick
import Halvex

// The calendar's grid: 15, 20, 30 or 60 minutes, 30 chosen at first.
WizardStepShell {
    id: step
    objectName: "onboardingSlotLengthStep"
    property OnboardingViewModel viewModel: null
    readonly property int minutes: viewModel ? viewModel.state.slotMinutes : 30
    icon: 0xE9B0
    eyebrow: "Terminplanung"
    title: "In welchem Raster planst du Termine?"
    description: "Das Raster bestimmt das Zeitgitter im Kalender und die auswählbaren Startzeiten bei der Online-Buchung — unabhängig von der Termindauer."

    Column {
        width: parent.width
        spacing: 16
        Flow {
            width: parent.width
            spacing: 10
            Repeater {
                model: [15, 20, 30, 60]
                WizardChoiceChip {
                    required property int modelData
                    objectName: "slot_" + modelData
                    label: modelData + " Min."
                    selected: step.minutes === modelData
                    tapAction: () => step.viewModel.setSlotMinutes(modelData)
                }
            }
        }
        OnboardingInfoLine { text: "Zwischen zwei Terminen kannst du später eine Pufferzeit einstellen." }
    }
}
