import QtQuick
import Halvex

// The end of the run: the main answers as entered, one tinted row each.
WizardStepShell {
    id: step
    objectName: "onboardingDoneStep"
    property OnboardingViewModel viewModel: null
    icon: 0xEA65
    eyebrow: "Fertig"
    title: "Deine Praxis ist startklar!"
    description: "Wir haben alles eingerichtet. Hier ist deine Zusammenfassung:"

    readonly property var icons: ({
        practice: 0xEA12, salutation: 0xE0BF, billing: 0xEF6E, duration: 0xE8B5,
        team: 0xE7EF, patients: 0xE7FB, appointments: 0xE878
    })
    Column {
        width: parent.width
        spacing: 10
        Repeater {
            model: step.viewModel ? step.viewModel.summaryRows : []
            Rectangle {
                required property var modelData
                objectName: "summaryRow_" + modelData.key
                width: parent.width
                height: 48
                radius: 12
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.05)
                Row {
                    x: 14
                    width: parent.width - 28
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    VamorIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: step.icons[modelData.key] || Icons.Check
                        size: 20
                        color: ThemeHelpers.primaryColor
                    }
                    TextBodyMedium {
                        objectName: "summaryLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 110
                        text: modelData.label
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                    }
                    TextTitleSmall {
                        objectName: "summaryValue"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 140
                        text: modelData.value
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        onPrimaryContainer: true
                    }
                }
            }
        }
    }
}
