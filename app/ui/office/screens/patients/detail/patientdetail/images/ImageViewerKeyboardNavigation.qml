import QtQuick
import Halvex

// Takes the keyboard focus when first shown and on every pointer press inside it: Right Arrow and
// Page Down (pressed or held) call nextAction, Left Arrow and Page Up previousAction; other keys and
// releases pass on.
FocusScope {
    id: root
    objectName: "imageViewerKeys"
    property var previousAction: null
    property var nextAction: null
    default property alias content: holder.data

    Item {
        id: keys
        objectName: "image viewer keys"
        anchors.fill: parent
        focus: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Right || event.key === Qt.Key_PageDown) {
                if (typeof root.nextAction === "function") root.nextAction()
                event.accepted = true
            } else if (event.key === Qt.Key_Left || event.key === Qt.Key_PageUp) {
                if (typeof root.previousAction === "function") root.previousAction()
                event.accepted = true
            }
        }
        Item {
            id: holder
            anchors.fill: parent
        }
    }
    PointHandler {
        onActiveChanged: if (active && !keys.activeFocus) keys.forceActiveFocus()
    }
    Component.onCompleted: Qt.callLater(() => { if (root.visible) keys.forceActiveFocus() })
}
