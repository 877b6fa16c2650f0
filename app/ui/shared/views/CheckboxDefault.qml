import QtQuick
import Halvex

// A check box for dark surfaces: ticked it is filled in `boxColor` with the tick in `tickColor`.
// A change goes to changedAction with the new value (a missing value counts as false); without an
// action the box is disabled.
Item {
    id: root
    objectName: "checkboxDefault"
    // true, false, or null/undefined (unticked).
    property var value: false
    // function(bool).
    property var changedAction: null
    property color boxColor: ThemeHelpers.onPrimary
    property color tickColor: ThemeHelpers.primaryColor

    readonly property bool checked: value === true
    readonly property bool interactive: typeof changedAction === "function"

    function toggle() {
        if (interactive) changedAction(!checked)
    }

    activeFocusOnTab: interactive
    implicitWidth: 24
    implicitHeight: 24
    opacity: interactive ? 1 : 0.38

    Rectangle {
        id: box
        objectName: "checkBox"
        anchors.centerIn: parent
        width: 18
        height: 18
        radius: 4
        color: root.checked ? root.boxColor : "transparent"
        border.width: 2
        border.color: root.boxColor
        Icon {
            anchors.centerIn: parent
            visible: root.checked
            codePoint: FormIcons.Check
            size: 16
            color: root.tickColor
            font.weight: 700
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 28
        height: 28
        radius: 14
        color: "transparent"
        border.width: root.activeFocus ? 2 : 0
        border.color: ThemeHelpers.withAlpha(root.boxColor, 0.5)
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.interactive
        cursorShape: root.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.toggle()
    }
    Keys.onSpacePressed: root.toggle()
}
