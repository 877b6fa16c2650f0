import QtQuick
import Halvex

// A section holding one tappable row: the title and a forward arrow at the right end.
InfoSection {
    id: root
    property string itemTitle: ""
    property var tapAction: null
    Item {
        width: parent.width
        implicitHeight: Math.max(label.implicitHeight, 20) + 8
        TextTitleMedium {
            id: label
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 8 - arrow.width
            text: root.itemTitle
            color: ThemeHelpers.onPrimary
        }
        Icon {
            id: arrow
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            codePoint: 0xE5C8
            size: 20
            LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
            transform: Scale { xScale: Qt.application.layoutDirection === Qt.RightToLeft ? -1 : 1; origin.x: 10 }
        }
        TapHandler { onTapped: if (typeof root.tapAction === "function") root.tapAction() }
    }
}
