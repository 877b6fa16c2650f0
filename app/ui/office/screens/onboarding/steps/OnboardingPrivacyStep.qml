import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The consent step's body: what is agreed to, then the privacy policy and the terms of use in full, one
// below the other, in a box that scrolls. Reading to the end is not required.
WizardStepShell {
    id: step
    objectName: "onboardingPrivacyStep"
    // The box's height: at most 380, less where the window is short.
    property real boxHeight: 380
    icon: 0xEA17
    eyebrow: "Rechtliches"
    title: "Datenschutz und Nutzungsbedingungen"
    description: "Um halvex zu nutzen, ist die Zustimmung zu beiden erforderlich. Der vollständige Text steht im Feld unten."

    Rectangle {
        objectName: "privacyTextBox"
        width: parent.width
        height: Math.max(120, Math.min(380, step.boxHeight))
        radius: 16
        color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.06)
        border.color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.18)
        clip: true

        Flickable {
            id: flick
            objectName: "privacyTextScroll"
            anchors { fill: parent; leftMargin: 16; topMargin: 16; bottomMargin: 16; rightMargin: 20 }
            contentWidth: width
            contentHeight: texts.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
                parent: flick.parent
                anchors { top: flick.top; bottom: flick.bottom; right: parent.right; rightMargin: 4 }
            }
            Column {
                id: texts
                width: flick.width
                PrivacyPolicySections { objectName: "consentPrivacyPolicy"; width: parent.width; textColor: ThemeHelpers.onPrimaryContainer }
                Item { width: 1; height: 32 }
                TermsSections { objectName: "consentTerms"; width: parent.width; textColor: ThemeHelpers.onPrimaryContainer }
            }
        }
    }
}
