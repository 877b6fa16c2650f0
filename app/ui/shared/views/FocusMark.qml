import QtQuick

// The mark of a control that holds the keyboard focus: a ring just inside its edge, in the ink of its
// label (which reads on the control's own fill), as round as the control. Controls that take the focus
// by Tab treat Space and Enter as a tap (see isActivationKey).
Rectangle {
    objectName: "focusMark"
    property color ink: "black"

    anchors.fill: parent
    anchors.margins: 2
    radius: height / 2
    color: "transparent"
    border.width: 2
    border.color: ink
    visible: parent !== null && parent.activeFocus

    // Space, Return and the keypad's Enter, pressed, not repeated.
    function isActivationKey(event) {
        return !event.isAutoRepeat
               && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
    }
}
