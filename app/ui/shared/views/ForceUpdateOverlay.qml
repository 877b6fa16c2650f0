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
        sourceComponent: ForceUpdateScreen {
            message: root.model.message
            downloadsUrl: root.model.downloadsUrl
        }
    }
}
