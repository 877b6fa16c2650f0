import QtQuick
import Halvex

// Over its child and the whole window, the first-run screen whenever it is needed; a change of the
// screen's key (welcome, privacy, setup) starts the screen afresh.
Item {
    id: root
    default property alias content: holder.data
    property var model: ownModel
    readonly property bool showing: model.show
    onModelChanged: screen.load()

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
        // Loaded by address when needed: the screen's types stay off the start's loading.
        function load() { setSource("OnboardingLayer.qml", { overlayModel: root.model }) }
        Component.onCompleted: load()
    }
}
