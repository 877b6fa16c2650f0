import QtQuick
import Halvex

// Choose one text from a list in a menu that also opens when the field receives the keyboard
// focus. The focus that returns to the field within 400 ms of the menu closing does not open it
// again; a focus that arrives later (Tab from another field) does.
Item {
    id: root
    objectName: "fieldSelectDropdown"

    required property string label
    property var options: []
    property string value: ""
    // function(text): the option the user picks.
    property var changedAction: null

    // Milliseconds of the application clock until which the focus opens nothing; 0: none.
    property double _suppressAutoOpenUntil: 0
    readonly property bool menuOpen: menu.opened
    readonly property alias menu: menu
    readonly property alias underline: underlineRect
    readonly property bool focused: activeFocus || menu.activeFocus || menuOpen

    activeFocusOnTab: true
    implicitWidth: 280
    implicitHeight: 18 + 32 + 6

    function _suppressAutoOpen() { _suppressAutoOpenUntil = SelectionRules.nowMs() + 400 }
    function _autoOpenSuppressed() { return _suppressAutoOpenUntil > 0 && SelectionRules.nowMs() < _suppressAutoOpenUntil }
    function _openMenu() {
        if (menu.opened) return
        menu.highlightIndex = options.indexOf(value)
        menu.open()
    }
    function _tap() {
        if (menu.opened) {
            _suppressAutoOpen()
            menu.close()
        } else {
            forceActiveFocus()
            _openMenu()
        }
    }
    function _choose(index) {
        _suppressAutoOpen()
        menu.close()
        if (typeof changedAction === "function") changedAction(options[index])
    }

    onActiveFocusChanged: if (activeFocus && !_autoOpenSuppressed() && !menu.opened) _openMenu()
    Keys.onPressed: (event) => {
        if (menu.opened) {
            menu.handleKey(event)
            return
        }
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Down) {
            _openMenu()
            event.accepted = true
        }
    }

    RequiredFieldLabel {
        objectName: "fieldLabel"
        label: root.label
        required: false
        textStyle: ThemeHelpers.bodyLarge
        pixelSize: 12
        color: ThemeHelpers.onPrimaryContainer
    }
    TextBodyLarge {
        objectName: "valueText"
        y: 18
        height: 32
        anchors.left: parent.left
        anchors.right: arrow.left
        anchors.rightMargin: 8
        text: root.value !== "" ? root.value : "Bitte auswählen"
        opacity: root.value !== "" ? 1 : 0.5
        color: ThemeHelpers.onPrimaryContainer
        verticalAlignment: Text.AlignVCenter
        maxLines: 1
    }
    Icon {
        id: arrow
        y: 18 + 4
        anchors.right: parent.right
        codePoint: FormIcons.ArrowDropDown
        size: 24
        color: ThemeHelpers.onPrimaryContainer
    }
    Rectangle {
        id: underlineRect
        objectName: "underline"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.focused ? 2 : 1
        color: root.focused ? ThemeHelpers.primaryColor : ThemeHelpers.secondaryColor
    }
    MouseArea {
        objectName: "tapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root._tap()
    }
    FieldMenuPopup {
        id: menu
        objectName: "selectMenu"
        cornerRadius: 24
        labels: root.options
        onChosen: (index) => root._choose(index)
        // However the menu closes (a pick, a tap, Escape), the focus it hands back opens nothing.
        onClosed: root._suppressAutoOpen()
    }
}
