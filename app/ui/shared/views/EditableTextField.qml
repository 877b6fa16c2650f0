import QtQuick
import QtQuick.Controls.Basic
import Halvex

// A line of text with a leading icon that becomes a rounded input with a confirm button when
// tapped. It leaves editing only by confirming (the button or Enter); checking the text is the
// owner's job in submitAction. With tapAction a tap calls it instead of editing.
Item {
    id: root
    objectName: "editableTextField"

    required property int icon
    property real iconInset: 0
    property int confirmIcon: FormIcons.Check
    property int editIcon: FormIcons.Edit
    property string hint: ""
    // function(): replaces the switch to editing.
    property var tapAction: null
    // function(text): the confirmed text.
    property var submitAction: null
    property bool editWhenEmpty: false
    property bool autofocus: false
    // The owner is saving: a spinner replaces the confirm button and Enter is ignored.
    property bool saving: false
    property bool keepEditingAfterSubmit: false
    required property TextController controller
    property color color: ThemeHelpers.onSecondary

    property bool hovered: false
    property bool editing: false
    readonly property Item input: editor.item

    implicitWidth: 320
    implicitHeight: Math.max(40, editing && editor.item ? editor.item.implicitHeight : 40)

    Component.onCompleted: editing = editWhenEmpty && controller !== null && controller.text === ""

    function confirm(text) {
        if (typeof submitAction === "function") submitAction(text)
        editing = keepEditingAfterSubmit
    }
    function _enter(text) {
        if (saving) return
        confirm(text)
    }
    function _tap() {
        if (editing) return
        if (typeof tapAction === "function") tapAction()
        else editing = true
    }

    Rectangle {
        anchors.fill: parent
        radius: 32
        color: !root.editing && tapMouse.pressed ? ThemeHelpers.withAlpha(root.color, 0.12)
               : !root.editing && root.hovered ? ThemeHelpers.withAlpha(root.color, 0.06) : "transparent"
    }
    MouseArea {
        id: tapMouse
        objectName: "lineTapArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.editing ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: root._tap()
        onEntered: root.hovered = true
        onExited: root.hovered = false
    }

    Row {
        id: row
        anchors.fill: parent
        spacing: 0
        Item { width: root.iconInset; height: 1 }
        Icon {
            objectName: "leadingIcon"
            codePoint: root.icon
            size: 24
            color: root.color
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { width: 8; height: 1 }
        Item {
            id: middle
            width: Math.max(0, row.width - root.iconInset - 24 - 8 - 8 - 40)
            height: row.height
            TextBodyMedium {
                objectName: "lineText"
                visible: !root.editing
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller ? root.controller.text : ""
                color: ThemeHelpers.onSecondary
                maxLines: 1
                wrapMode: Text.NoWrap
            }
            Loader {
                id: editor
                active: root.editing
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: FieldOutlinedText {
                    objectName: "editInput"
                    controller: root.controller
                    hint: root.hint
                    autofocus: root.autofocus
                    onSubmitted: (text) => root._enter(text)
                    Component.onCompleted: if (root.autofocus) Qt.callLater(focusInput)
                }
            }
        }
        Item { width: 8; height: 1 }
        Item {
            objectName: "lineEnd"
            width: 40
            height: row.height
            BusyIndicator {
                objectName: "savingSpinner"
                visible: root.editing && root.saving
                running: visible
                anchors.centerIn: parent
                width: 18
                height: 18
                padding: 0
            }
            ButtonIcon {
                objectName: "confirmButton"
                visible: root.editing && !root.saving
                anchors.centerIn: parent
                icon: root.confirmIcon
                color: root.color
                pressAction: function() { root.confirm(root.controller ? root.controller.text : "") }
            }
            ButtonIcon {
                objectName: "editHint"
                visible: !root.editing
                opacity: root.hovered ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 300 } }
                anchors.centerIn: parent
                icon: root.editIcon
                color: ThemeHelpers.onSecondary
                // Shown only; the line's own tap handles the press.
                enabled: false
            }
        }
    }
}
