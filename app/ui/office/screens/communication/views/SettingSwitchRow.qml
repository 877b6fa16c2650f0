import QtQuick
import Halvex

// One row of the mail settings: title, description below it and the switch on the right.
Item {
    id: root
    property string title: ""
    property string description: ""
    property bool value: false
    property bool switchEnabled: true
    // function(bool).
    property var changedAction: null
    readonly property alias switchItem: toggle

    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight)
    Column {
        id: texts
        width: Math.max(0, root.width - toggle.width - 16)
        spacing: 4
        TextTitleMedium {
            width: parent.width
            text: root.title
            color: ThemeHelpers.onPrimary
        }
        TextBodySmall {
            width: parent.width
            text: root.description
            color: ThemeHelpers.onPrimary
        }
    }
    SwitchDefault {
        id: toggle
        objectName: "settingSwitch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        value: root.value
        onDark: true
        changedAction: root.switchEnabled && typeof root.changedAction === "function" ? v => root.changedAction(v) : null
    }
}
