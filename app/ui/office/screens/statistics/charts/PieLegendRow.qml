import QtQuick
import Halvex

// One legend line of a pie: a 12-pixel dot, 8 of space and the label; with a trailing text the label
// takes the remaining width and the trailing text stands at the row's end.
Item {
    id: root
    objectName: "pieLegendRow"
    property color dotColor: "transparent"
    property string label: ""
    property string trailing: ""
    property color textColor: ThemeHelpers.onPrimary
    readonly property bool hasTrailing: trailing.length > 0
    implicitWidth: hasTrailing ? 200 : 20 + labelText.implicitWidth
    implicitHeight: Math.max(12, labelText.implicitHeight)

    Rectangle {
        id: dot
        width: 12
        height: 12
        radius: 6
        anchors.verticalCenter: parent.verticalCenter
        color: root.dotColor
    }
    TextBodyMedium {
        id: labelText
        objectName: "pieLegendLabel"
        x: 20
        width: root.hasTrailing ? root.width - 20 - trailingText.implicitWidth - 8 : implicitWidth
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        elide: Text.ElideRight
        color: root.textColor
    }
    TextBodyMedium {
        id: trailingText
        objectName: "pieLegendTrailing"
        visible: root.hasTrailing
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.trailing
        color: root.textColor
    }
}
