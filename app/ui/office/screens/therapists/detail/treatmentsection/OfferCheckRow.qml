import QtQuick
import Halvex

// One offer of the therapist (a treatment or a service block): its name and a check box. Only when active
// do the row and the box react; a tick goes to toggleAction(selected).
Item {
    id: root
    property string name: ""
    property bool checked: false
    property bool active: false
    property var toggleAction: null
    readonly property bool reacts: active && typeof toggleAction === "function"

    width: parent ? parent.width : 0
    height: 52

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: area.containsMouse && root.reacts ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.06) : "transparent"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.reacts
        hoverEnabled: true
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.toggleAction(!root.checked)
    }
    TextBodyLarge {
        objectName: "offerName"
        x: 16
        width: parent.width - 32 - box.width - 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        color: ThemeHelpers.onPrimary
        maxLines: 1
        elide: Text.ElideRight
    }
    CheckboxDefault {
        id: box
        objectName: "offerCheckbox"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        value: root.checked
        changedAction: root.reacts ? (v => root.toggleAction(v === true)) : null
    }
}
