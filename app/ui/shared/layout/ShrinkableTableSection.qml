import QtQuick
import Halvex

// The table card: a dark section that ends under its last row with the action (as a rule the add
// button) below it, until the card reaches the available height; then it fills the height and the
// action floats over the list, 16 from the right and the bottom. It stops floating only once the
// content is 96 (with an action) below that point, so the card does not flip back when the action
// leaves the flow. The table's implicitHeight is its natural height.
Item {
    id: root
    property Component table: null
    property Component action: null
    property real sidePadding: -1
    property real screenWidth: Window.width > 0 ? Window.width : width
    property real measuredHeight: -1
    property bool floating: false
    readonly property bool hasAction: action !== null
    readonly property real side: sidePadding >= 0 ? sidePadding : (screenWidth > 500 ? 16 : 8)
    readonly property real tableNaturalHeight: tableLoader.item ? tableLoader.item.implicitHeight : 0
    readonly property real actionBlockHeight: hasAction && !floating ? actionLoader.height + 16 : 0
    readonly property real naturalHeight: tableNaturalHeight + actionBlockHeight
    readonly property alias card: card
    readonly property Item tableItem: tableLoader.item

    function remeasure() {
        if (naturalHeight !== measuredHeight) measuredHeight = naturalHeight
        floating = LayoutRules.nextFloating(floating, measuredHeight, height, hasAction)
    }
    // A timer of its own, not Qt.callLater: a call queued by a section that is torn down before the
    // queue runs would read the properties of a dead object.
    Timer {
        id: remeasureLater
        interval: 0
        onTriggered: root.remeasure()
    }
    onNaturalHeightChanged: remeasureLater.restart()
    onHeightChanged: remeasureLater.restart()
    Component.onCompleted: remeasureLater.restart()

    Section {
        id: card
        objectName: "tableCard"
        x: root.side
        width: Math.max(0, root.width - 2 * root.side)
        height: root.floating ? root.height : Math.min(root.naturalHeight, Math.max(0, root.height - 16))
        darkSurface: true
        blurred: true
        cornerSize: 1
        showBorder: true
        roundTop: true
        roundRight: true
        roundBottom: !root.floating

        Item {
            width: card.width
            height: card.height
            Loader {
                id: tableLoader
                objectName: "tableLoader"
                width: parent.width
                height: root.floating ? parent.height : Math.max(0, parent.height - root.actionBlockHeight)
                sourceComponent: root.table
            }
            Loader {
                id: actionLoader
                objectName: "tableAction"
                active: root.hasAction
                sourceComponent: root.action
                x: root.floating ? parent.width - width - 16 : 16
                y: root.floating ? parent.height - height - 16 : tableLoader.height
            }
        }
    }
}
