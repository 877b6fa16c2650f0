import QtQuick
import Halvex

// The screen content with a primary button 24 from the right and the bottom edge.
Item {
    id: root
    default property alias content: contentArea.data
    property string label: ""
    property int icon: 0
    property var pressAction: null
    readonly property alias button: button

    Item {
        id: contentArea
        anchors.fill: parent
    }
    ButtonPrimary {
        id: button
        z: 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 24
        anchors.bottomMargin: 24
        label: root.label
        icon: root.icon
        pressAction: root.pressAction
        backgroundColor: ThemeHelpers.primaryContainer
        foregroundColor: ThemeHelpers.onPrimaryContainer
    }
}
