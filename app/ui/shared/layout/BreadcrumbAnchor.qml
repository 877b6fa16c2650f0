import QtQuick
import Halvex

// Puts a page that is not a detail page into the breadcrumb trail while it is shown; its entry
// returns to the page count it had. It shows its child unchanged.
Item {
    id: root
    property string anchorId: ""
    property string label: ""
    property var navigator: null
    default property alias content: holder.data
    readonly property alias trail: trail

    DetailTrail {
        id: trail
        breadcrumbId: root.anchorId
        label: root.label
        context: root
        navigator: root.navigator
        returnToExisting: false
    }
    Timer {
        interval: 0
        running: true
        onTriggered: trail.activate()
    }
    Component.onDestruction: trail.deactivate()
    Item {
        id: holder
        anchors.fill: parent
    }
}
