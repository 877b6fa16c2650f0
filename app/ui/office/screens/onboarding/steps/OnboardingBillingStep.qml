import QtQuick
import Halvex

// Which insurance kinds the practice bills; "Nur gesetzlich" leaves out the payment deadlines.
WizardStepShell {
    id: step
    objectName: "onboardingBillingStep"
    property OnboardingViewModel viewModel: null
    readonly property string billing: viewModel ? viewModel.state.billing : ""
    icon: 0xEF6E
    eyebrow: "Abrechnung"
    title: "Behandelst du gesetzlich, privat — oder beides?"
    description: "Damit richten wir die passenden Rezept- und Rechnungsvorlagen für dich ein."

    readonly property var choices: [
        { name: "both", icon: 0xE8F8, title: "Gesetzlich und privat", text: "Kassenrezepte und private Selbstzahler — der Normalfall." },
        { name: "privateOnly", icon: 0xEA15, title: "Nur privat", text: "Ausschließlich Privatpatienten und Selbstzahler." },
        { name: "statutoryOnly", icon: 0xE3F3, title: "Nur gesetzlich", text: "Ausschließlich Kassenpatienten mit Heilmittelverordnung." }
    ]
    Column {
        width: parent.width
        spacing: 8
        Repeater {
            model: step.choices
            WizardChoiceCard {
                required property var modelData
                objectName: "billing_" + modelData.name
                icon: modelData.icon
                title: modelData.title
                description: modelData.text
                selected: step.billing === modelData.name
                tapAction: () => step.viewModel.setBillingName(modelData.name)
            }
        }
    }
}
