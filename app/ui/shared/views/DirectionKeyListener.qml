import QtQuick
import Halvex

// Turns the left and right arrow keys into actions (functions); takes the focus when first shown (a
// page made hidden ahead of its push takes it when pushed, not from the page shown meanwhile).
// Key repeats, other keys and keys without an action are passed on.
FocusScope {
    id: root
    default property alias content: holder.data
    property var leftAction: null
    property var rightAction: null
    property bool focusTaken: false

    function takeFocusOnce() {
        if (focusTaken || !visible) return
        focusTaken = true
        forceActiveFocus()
    }

    focus: true
    Component.onCompleted: takeFocusOnce()
    onVisibleChanged: takeFocusOnce()
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    Keys.onPressed: event => {
        event.accepted = false
        if (event.isAutoRepeat) return
        if (event.key === Qt.Key_Left && typeof root.leftAction === "function") {
            root.leftAction()
            event.accepted = true
        } else if (event.key === Qt.Key_Right && typeof root.rightAction === "function") {
            root.rightAction()
            event.accepted = true
        }
    }
}
