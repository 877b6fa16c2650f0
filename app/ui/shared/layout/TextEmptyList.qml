import QtQuick
import Halvex

// The message of an empty list: the icon at 32 over the centred message, in the given colour, else
// in the on-primary-container style.
Item {
    id: root
    property string message: ""
    property int icon: Icons.Info
    property color color: "transparent"
    readonly property bool hasColor: color.a > 0
    width: parent ? parent.width : implicitWidth
    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32
    Column {
        id: column
        anchors.centerIn: parent
        width: Math.max(0, root.width - 32)
        spacing: 8
        VamorIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: root.icon
            size: 32
            color: root.hasColor ? root.color : ThemeHelpers.onPrimaryContainer
        }
        TextTitleMedium {
            objectName: "emptyListMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.message
            onPrimaryContainer: !root.hasColor
            color: root.hasColor ? root.color : ThemeHelpers.onPrimaryContainer
        }
    }
}
