import QtQuick
import Halvex

// A status label: filled in the status colour, or outlined. On a dark surface the border of a
// filled pill is the colour moved toward white.
Item {
    id: root
    required property string label
    required property color color
    property string tooltip: ""
    property color textColor: outlined ? color : "white"
    property int icon: 0
    property bool iconRounded: false
    property bool outlined: false
    property bool onLightBackground: false

    readonly property color fillColor: outlined ? "transparent" : color
    readonly property color borderColor: outlined ? color : ThemeHelpers.statusBorderColor(color, onLightBackground)
    readonly property alias tooltipItem: tip

    implicitWidth: tip.implicitWidth
    implicitHeight: tip.implicitHeight
    width: implicitWidth
    height: implicitHeight

    TooltipDefault {
        id: tip
        message: root.tooltip
        tooltipVisible: root.tooltip !== ""
        backgroundColor: root.outlined ? ThemeHelpers.primaryColor : root.color

        Rectangle {
            id: pill
            implicitWidth: row.implicitWidth + 16
            implicitHeight: row.implicitHeight + 8
            radius: height / 2
            color: root.fillColor
            border.width: 1
            border.color: root.borderColor

            Row {
                id: row
                anchors.centerIn: parent
                spacing: root.icon > 0 ? 4 : 0
                Icon {
                    visible: root.icon > 0
                    codePoint: root.icon
                    rounded: root.iconRounded
                    size: 14
                    color: root.textColor
                    anchors.verticalCenter: parent.verticalCenter
                }
                TextBodyMedium {
                    text: root.label
                    fontWeight: 600
                    maxLines: 1
                    wrapMode: Text.NoWrap
                    color: root.textColor
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
