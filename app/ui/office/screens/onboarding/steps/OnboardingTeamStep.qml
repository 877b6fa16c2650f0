import QtQuick
import Halvex

// One person or a team, and for a team how many treat (5 stands for five and more).
WizardStepShell {
    id: step
    objectName: "onboardingTeamStep"
    property OnboardingViewModel viewModel: null
    readonly property var st: viewModel ? viewModel.state : null
    readonly property string team: st ? st.team : ""
    icon: 0xF233
    eyebrow: "Dein Team"
    title: "Arbeitest du allein oder im Team?"
    description: "So wissen wir, ob wir Arbeitszeiten für eine oder mehrere Personen anlegen."

    Column {
        width: parent.width
        spacing: 8
        WizardChoiceCard {
            objectName: "teamSolo"
            icon: 0xE7FD
            title: "Ich arbeite allein"
            description: "Eine Person behandelt."
            selected: step.team === "solo"
            tapAction: () => step.viewModel.setTeamName("solo")
        }
        WizardChoiceCard {
            objectName: "teamTeam"
            icon: 0xE7EF
            title: "Wir sind ein Team"
            description: "Mehrere Therapeuten behandeln."
            selected: step.team === "team"
            tapAction: () => step.viewModel.setTeamName("team")
        }
        Item { width: 1; height: 8; visible: step.team === "team" }
        TextTitleSmall {
            objectName: "teamCountHeading"
            visible: step.team === "team"
            width: parent.width
            text: "Wie viele Therapeuten seid ihr?"
            onPrimaryContainer: true
        }
        Flow {
            visible: step.team === "team"
            width: parent.width
            spacing: 10
            Repeater {
                model: [2, 3, 4, 5]
                WizardChoiceChip {
                    required property int modelData
                    objectName: "teamCount_" + modelData
                    label: modelData === 5 ? "5+" : String(modelData)
                    selected: step.st !== null && step.st.teamCount === modelData
                    tapAction: () => step.viewModel.setTeamCount(modelData)
                }
            }
        }
    }
}
