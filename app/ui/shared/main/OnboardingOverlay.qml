import QtQuick
import Halvex

// Over its child and the whole window, the first-run screen whenever it is needed; a change of the
// screen's key (welcome, privacy, setup) starts the screen afresh.
Item {
    id: root
    default property alias content: holder.data
    property var model: ownModel
    readonly property bool showing: model.show

    OnboardingOverlayModel { id: ownModel }

    HintBlocker { active: root.showing }

    Item {
        id: holder
        anchors.fill: parent
    }

    Loader {
        id: screen
        objectName: "onboardingScreenLoader"
        anchors.fill: parent
        active: root.model.show
        property string key: root.model.navigatorKey
        onKeyChanged: if (active) { active = false; active = Qt.binding(() => root.model.show) }
        sourceComponent: FocusScope {
            focus: true
            // Focus traversal stops at the edges of the first-run screen.
            activeFocusOnTab: false
            OnboardingScreen {
                anchors.fill: parent
                showWelcome: root.model.showWelcome
                showPrivacy: root.model.includePrivacy
                setupNeeded: root.model.setupNeeded
                consentOwner: root.model
                onDone: root.model.done()
            }
            // Nothing below is reachable.
            MouseArea { anchors.fill: parent; z: -1; acceptedButtons: Qt.AllButtons; hoverEnabled: true }
        }
    }
}
