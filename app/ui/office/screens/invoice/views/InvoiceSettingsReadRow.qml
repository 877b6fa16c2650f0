import QtQuick
import Halvex

// One row of a settings read view: the label with an optional description below it, the value in
// semi-bold at the end.
Item {
    id: root
    property string label: ""
    property string description: ""
    property string value: ""
    property color color: ThemeHelpers.onPrimary

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(texts.implicitHeight, valueText.implicitHeight) + 8

    Column {
        id: texts
        y: 4
        width: parent.width - valueText.width - 16
        spacing: 2
        TextBodyMedium {
            width: parent.width
            text: root.label
            color: root.color
        }
        TextBodySmall {
            visible: root.description !== ""
            width: parent.width
            text: root.description
            color: ThemeHelpers.withAlpha(root.color, 0.7)
        }
    }
    TextBodyMedium {
        id: valueText
        objectName: "readValue"
        y: 4
        anchors.right: parent.right
        text: root.value
        color: root.color
        fontWeight: Font.DemiBold
        wrapMode: Text.NoWrap
    }
}
