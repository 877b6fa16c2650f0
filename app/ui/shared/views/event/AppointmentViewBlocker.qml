import QtQuick
import Halvex

// The content of a blocker: its label and, where there is room, its time; the full label in a
// tooltip when it is hidden or cut.
Item {
    id: root
    required property var model
    property color darkColor: "black"

    objectName: "appointmentViewBlocker"
    readonly property bool showsLabel: height >= 18
    readonly property int labelLines: height >= 64 ? 2 : 1
    readonly property bool showsTime: height >= 48 && width > 60
    readonly property bool hasTooltip: !showsLabel || label.truncated
    clip: true

    TooltipDefault {
        id: tip
        anchors.fill: parent
        message: root.model.blockerLabel
        tooltipVisible: root.hasTooltip
        backgroundColor: root.darkColor
        textStyle: ThemeHelpers.bodyMediumOnPrimary
        Item {}
    }
    Column {
        anchors.centerIn: parent
        width: Math.max(0, Math.min(10000, root.width - 8))
        Text {
            id: label
            objectName: "blockerLabel"
            visible: root.showsLabel
            width: parent.width
            text: root.model.blockerLabel
            font.family: ThemeHelpers.bodySmall.font.family
            font.pixelSize: 11
            font.weight: 600
            color: root.darkColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: root.labelLines
            elide: Text.ElideRight
        }
        Text {
            objectName: "blockerTime"
            visible: root.showsTime
            width: parent.width
            text: root.model.timeRange
            font.pixelSize: 10
            color: root.darkColor
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
