import QtQuick
import Halvex

// The first page of the set-up: what the wizard asks about, in three rows. No input.
WizardStepShell {
    id: step
    objectName: "onboardingWelcomeStep"
    icon: 0xE766
    eyebrow: "Willkommen"
    title: "Schön, dass du da bist."
    description: "In ein paar kurzen Schritten richten wir deine Praxis ein. Wir fragen nur das Nötigste — alles lässt sich später jederzeit ändern. Jeder Schritt kann übersprungen werden."

    readonly property var rows: [
        { icon: 0xEA12, title: "Deine Praxis und Ansprache", line: "Name, Adresse und wie du Patienten ansprichst." },
        { icon: 0xE614, title: "Termine und Abrechnung", line: "Kasse oder privat, feste oder dynamische Termindauer." },
        { icon: 0xE7EF, title: "Team und Patienten", line: "Wer behandelt — und deine Bestandspatienten importieren." }
    ]

    Column {
        width: parent.width
        spacing: 10
        Repeater {
            model: step.rows
            Rectangle {
                objectName: "welcomeRow" + index
                width: parent.width
                height: rowContent.implicitHeight + 28
                radius: 12
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.05)
                Row {
                    id: rowContent
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 8
                    VamorIcon {
                        codePoint: modelData.icon
                        size: 22
                        color: ThemeHelpers.primaryColor
                    }
                    Column {
                        width: parent.width - 30
                        spacing: 2
                        TextTitleSmall {
                            width: parent.width
                            text: modelData.title
                            onPrimaryContainer: true
                        }
                        TextBodySmall {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: modelData.line
                            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.8)
                        }
                    }
                }
            }
        }
    }
}
