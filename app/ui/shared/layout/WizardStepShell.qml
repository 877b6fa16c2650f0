import QtQuick
import Halvex

// The frame of a wizard step: the icon on a tinted tile, the eyebrow label in capitals, the title,
// the description and the step's content, padded 28.
Item {
    id: root
    property int icon: 0
    property string eyebrow: ""
    property string title: ""
    property string description: ""
    default property alias content: contentBox.data
    width: parent ? parent.width : implicitWidth
    implicitHeight: column.height + 56

    Column {
        id: column
        x: 28
        y: 28
        width: Math.max(0, root.width - 56)
        Rectangle {
            objectName: "wizardIconTile"
            width: 60
            height: 60
            radius: 18
            color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.14)
            VamorIcon { anchors.centerIn: parent; codePoint: root.icon; size: 30; color: ThemeHelpers.primaryColor }
        }
        Item { width: 1; height: 16 }
        TextBodySmall {
            objectName: "wizardEyebrow"
            width: parent.width
            text: root.eyebrow.toUpperCase()
            fontWeight: Font.Bold
            letterSpacing: 0.8
            color: ThemeHelpers.primaryColor
        }
        Item { width: 1; height: 4 }
        TextTitleLarge {
            objectName: "wizardTitle"
            width: parent.width
            text: root.title
            onPrimaryContainer: true
        }
        Item { width: 1; height: 4; visible: description.visible }
        TextBodyMedium {
            id: description
            objectName: "wizardDescription"
            visible: root.description !== ""
            width: parent.width
            text: root.description
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.8)
        }
        Item { width: 1; height: 24 }
        Item {
            id: contentBox
            width: parent.width
            height: childrenRect.height
        }
    }
}
