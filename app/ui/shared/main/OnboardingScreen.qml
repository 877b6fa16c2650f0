import QtQuick
import QtQuick.Layouts
import Halvex

// The first-run screen: the welcome step, the acceptance of the privacy policy and terms, and the
// setup of the practice, as asked; done() when the user finishes. The setup wizard itself follows.
// "Zustimmen" asks for the acceptance (acceptPrivacy) and waits: the owner calls advance() once it is
// stored; while `savingPrivacy` a progress ring stands in for the button.
Rectangle {
    id: root
    objectName: "onboardingScreen"
    property bool showWelcome: false
    property bool includePrivacy: false
    property bool setupNeeded: false
    property bool savingPrivacy: false
    signal acceptPrivacy()
    signal done()

    readonly property var steps: {
        const s = []
        if (showWelcome) s.push("welcome")
        if (includePrivacy) s.push("privacy")
        if (setupNeeded) s.push("setup")
        return s
    }
    property int stepIndex: 0
    readonly property string step: steps.length > 0 ? steps[Math.min(stepIndex, steps.length - 1)] : ""

    color: ThemeHelpers.canvasColor

    function next() {
        if (step !== "privacy") advance()
        else if (!savingPrivacy) acceptPrivacy()
    }
    function advance() {
        if (stepIndex + 1 < steps.length) stepIndex += 1
        else done()
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, root.step === "privacy" ? 680 : 560)
        spacing: 16

        TextBodySmall {
            Layout.alignment: Qt.AlignHCenter
            visible: root.steps.length > 1
            text: "Schritt " + (root.stepIndex + 1) + " von " + root.steps.length
        }
        // The full texts are built only for their own step.
        Loader {
            objectName: "onboardingPrivacyStepLoader"
            active: root.step === "privacy"
            visible: active
            Layout.fillWidth: true
            sourceComponent: OnboardingPrivacyStep {
                // What is left of the window's height beside the other parts of the step.
                boxHeight: root.height - 300
            }
        }
        TextDisplayMedium {
            objectName: "onboardingTitle"
            visible: root.step !== "privacy"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.step === "welcome" ? "Willkommen bei halvex"
                : root.step === "privacy" ? "Datenschutz und Nutzungsbedingungen"
                : "Praxis einrichten"
        }
        TextBodyLarge {
            visible: root.step !== "privacy"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.step === "welcome"
                  ? "Schön, dass du da bist. In wenigen Schritten ist deine Praxis startklar."
                  : "Lege deine Therapeuten an, damit Kalender und Terminplanung loslegen können."
        }
        ButtonPrimary {
            objectName: "onboardingNext"
            Layout.alignment: Qt.AlignHCenter
            visible: !(root.step === "privacy" && root.savingPrivacy)
            label: root.step === "privacy" ? "Zustimmen"
                 : root.stepIndex + 1 < root.steps.length ? "Weiter" : "Fertig"
            pressAction: () => root.next()
        }
        ProgressRing {
            objectName: "onboardingSaving"
            Layout.alignment: Qt.AlignHCenter
            visible: root.step === "privacy" && root.savingPrivacy
        }
    }
}
