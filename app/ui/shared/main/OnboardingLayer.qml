import QtQuick
import Halvex

// The first-run screen over the whole window, as the onboarding overlay shows it: focus traversal
// stops at its edges and nothing below is reachable. The overlay loads it by address when it is
// needed, so that the screen's types stay off the start's loading.
FocusScope {
    id: layer
    required property var overlayModel
    focus: true
    activeFocusOnTab: false
    OnboardingScreen {
        anchors.fill: parent
        showWelcome: layer.overlayModel.showWelcome
        showPrivacy: layer.overlayModel.includePrivacy
        setupNeeded: layer.overlayModel.setupNeeded
        consentOwner: layer.overlayModel
        onDone: layer.overlayModel.done()
    }
    MouseArea { anchors.fill: parent; z: -1; acceptedButtons: Qt.AllButtons; hoverEnabled: true }
}
