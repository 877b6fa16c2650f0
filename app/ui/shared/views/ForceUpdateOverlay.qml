import QtQuick
import Halvex

// Over its child and filling it, the update screen for as long as the registered minimum-version
// service requires an update; without that service the child alone.
Item {
    id: root
    default property alias content: holder.data
    property var model: ownModel
    readonly property bool blocking: model.registered && model.updateRequired

    ForceUpdateOverlayModel { id: ownModel }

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
        source: "ForceUpdateScreen.qml"
        onLoaded: {
            item.message = Qt.binding(() => root.model.message)
            item.downloadsUrl = Qt.binding(() => root.model.downloadsUrl)
        }
    }
}
