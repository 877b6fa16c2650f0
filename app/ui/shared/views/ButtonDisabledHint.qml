import QtQuick
import Halvex

// Shows a disabled button with the reason: the button at opacity 0.45, no pointer event reaches
// it, and the hint in a tooltip on hover or tap. With active false the button is shown as it is.
TooltipDefault {
    id: root
    property string hint: ""
    property bool active: true

    message: hint
    backgroundColor: ThemeHelpers.secondaryColor
    tooltipVisible: active && hint !== ""
    tapToShow: false

    onChildChanged: applyLook()
    onActiveChanged: applyLook()
    function applyLook() {
        if (child) child.opacity = active ? 0.45 : 1
    }

    MouseArea {
        anchors.fill: parent
        z: 1
        visible: root.active
        enabled: root.active
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        cursorShape: Qt.ArrowCursor
        onClicked: root.openByTap()
    }
}
