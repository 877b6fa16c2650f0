import QtQuick
import QtQuick.Window
import Halvex

// The label of a full hour at the grid's left: "HH" when compact (or on screens below 800), else "HH:mm".
Item {
    id: element
    property date dateTime
    property bool compact: false
    readonly property bool isCompact: compact || (element.Window.width > 0 && element.Window.width < 800)

    implicitWidth: label.implicitWidth + (isCompact ? 16 : 32)
    implicitHeight: label.implicitHeight

    ThemedText {
        id: label
        objectName: "hourLabel"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.rightMargin: element.isCompact ? 8 : 16
        textStyle: ThemeHelpers.bodyMedium
        color: ThemeHelpers.onPrimaryContainer
        wrapMode: Text.NoWrap
        text: element.isCompact ? DateTimeFormatting.formattedTimeShort(element.dateTime)
                                : DateTimeFormatting.formattedTime(element.dateTime)
    }
}
