import QtQuick
import Halvex

// The drop zone of the wizard's import steps: the full width, generous inner spacing, a thin faint
// border with rounded corners; tappable as a whole (hand cursor, a tint while pressed).
Rectangle {
    id: root
    objectName: "dottedBorderBox"
    property var tapAction: null
    default property alias content: inner.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: inner.childrenRect.height + 56
    radius: 12
    border.width: 1.5
    border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.25)
    color: area.pressed ? ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.10)
         : area.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.06)
         : ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.03)

    Item {
        id: inner
        x: 28
        y: 28
        width: parent.width - 56
        height: childrenRect.height
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (root.tapAction) root.tapAction()
    }
}
