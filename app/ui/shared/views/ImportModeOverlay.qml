import QtQuick
import Halvex

// Over its child, the import screen for as long as the registered import-mode service reports a
// running import; without that service the child alone.
Item {
    id: root
    default property alias content: holder.data
    property var model: ownModel
    readonly property bool blocking: model.registered && model.importRunning

    ImportModeOverlayModel { id: ownModel }

    HintBlocker { active: root.blocking }

    Item {
        id: holder
        anchors.fill: parent
        enabled: !root.blocking
    }

    Loader {
        anchors.fill: parent
        active: root.blocking
        focus: active
        // Loaded by address when needed: the screen's types stay off the start's loading.
        source: "ImportModeScreen.qml"
    }
}
