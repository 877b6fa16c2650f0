import QtQuick
import Halvex

// A read-only field of the overview: label and value; without a value the add placeholder. With a
// tap action the whole field reacts with the click cursor (the text itself takes no pointer input).
Item {
    id: root
    property string label: ""
    property string value: ""
    property var tapAction: null
    property string placeholder: "Hinzufügen"
    readonly property bool hasValue: value.trim() !== ""
    readonly property color labelColor: ThemeHelpers.withAlpha(root.Surface.contentColor, 0.6)

    implicitHeight: column.implicitHeight + 8
    width: parent ? parent.width : implicitWidth

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: area.containsMouse ? ThemeHelpers.withAlpha(root.Surface.contentColor, 0.06) : "transparent"
    }
    Column {
        id: column
        x: 4
        y: 4
        width: parent.width - 8
        spacing: 2
        TextBodyMedium {
            width: parent.width
            text: root.label
            color: root.labelColor
        }
        TextTitleMedium {
            objectName: "overviewFieldValue"
            visible: root.hasValue
            width: parent.width
            wrapMode: Text.Wrap
            text: root.value
            color: root.Surface.contentColor
        }
        Row {
            visible: !root.hasValue
            spacing: 4
            VamorIcon { codePoint: Icons.Plus; size: 18; color: root.labelColor; anchors.verticalCenter: parent.verticalCenter }
            TextTitleMedium { text: root.placeholder; italic: true; color: root.labelColor }
        }
    }
    MouseArea {
        id: area
        objectName: "overviewFieldTap"
        anchors.fill: parent
        enabled: root.tapAction !== null
        hoverEnabled: enabled
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.tapAction()
    }
}
