import QtQuick
import Halvex

// Wraps the tabs of a tabbed screen: when a help link asks for one of its tabs, selects it on the
// tab controller (an object with currentIndex and count) and clears the request. A request for
// another screen or an unknown tab stays pending.
Item {
    id: root
    property string screenKey: ""
    property var tabKeys: []
    property var controller: null
    property var tabChangedAction: null
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    function check() {
        const index = HelpTabRequest.indexForTabs(screenKey, tabKeys)
        if (index < 0) return
        Qt.callLater(() => root.apply(index))
    }
    function apply(index) {
        if (!root.controller) return
        if (index >= root.controller.count) return
        if (index !== root.controller.currentIndex) {
            root.controller.currentIndex = index
            if (typeof root.tabChangedAction === "function") root.tabChangedAction(index)
        }
        HelpTabRequest.clear()
    }

    Component.onCompleted: check()
    Connections {
        target: HelpTabRequest
        function onPendingChanged() { root.check() }
    }
}
