import QtQuick
import Halvex

// A selectable pill of a wizard: fully rounded, the label in the body-large style of input fields;
// the caller owns the selection. A tap calls the tap action.
Rectangle {
    id: root
    property string label: ""
    property bool selected: false
    property var tapAction: null

    implicitWidth: labelText.implicitWidth + 40
    implicitHeight: labelText.implicitHeight + 24
    radius: height / 2
    color: selected ? ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.12) : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.55)
    Behavior on color { ColorAnimation { duration: 200 } }
    border.width: 1.5
    border.color: selected ? ThemeHelpers.primaryColor : ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.22)

    TextBodyLarge {
        id: labelText
        objectName: "choiceChipLabel"
        anchors.centerIn: parent
        text: root.label
        wrapMode: Text.NoWrap
        fontWeight: root.selected ? Font.Bold : Font.Medium
        color: root.selected ? ThemeHelpers.primaryColor : ThemeHelpers.onPrimaryContainer
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (root.tapAction) root.tapAction()
    }
}
