import QtQuick
import Halvex

// A one-line input for free text behind a clock icon, with a send button: Enter or the button hands the
// current text to `submitAction` (the text stays in the field).
Item {
    id: root
    objectName: "freeTextSubmitField"

    property TextController controller: null
    property string hint: ""
    // function(text).
    property var submitAction: null
    property color contentColor: ThemeHelpers.onPrimary
    readonly property alias field: input

    function submit() {
        if (typeof submitAction === "function") submitAction(input.text)
    }

    implicitHeight: Math.max(input.implicitHeight, 48)

    Icon {
        id: clock
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        codePoint: Icons.Schedule
        color: root.contentColor
    }
    FieldText {
        id: input
        objectName: "freeTextInput"
        anchors.left: clock.right
        anchors.leftMargin: 12
        anchors.right: send.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        controller: root.controller
        label: root.hint
        onSubmitted: root.submit()
    }
    ButtonIcon {
        id: send
        objectName: "freeTextSend"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        icon: 0xE163
        color: root.contentColor
        pressAction: () => root.submit()
    }
}
