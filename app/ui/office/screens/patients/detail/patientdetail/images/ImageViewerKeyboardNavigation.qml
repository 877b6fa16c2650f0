import QtQuick
import Halvex

// Takes the keyboard focus when first shown and on every pointer press inside it: Right Arrow and
// Page Down (pressed or held) call onNext, Left Arrow and Page Up onPrevious; other keys and releases
// pass on.
FocusScope {
    id: root
    objectName: "imageViewerKeys"
    property var onPrevious: null
    property var onNext: null
    default property alias content: holder.data

    Item {
        id: keys
        objectName: "image viewer keys"
        anchors.fill: parent
        focus: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Right || event.key === Qt.Key_PageDown) {
                if (typeof root.onNext === "function") root.onNext()
                event.accepted = true
            } else if (event.key === Qt.Key_Left || event.key === Qt.Key_PageUp) {
                if (typeof root.onPrevious === "function") root.onPrevious()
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
