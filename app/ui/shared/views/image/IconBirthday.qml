import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The cake shown beside the name of someone whose birthday is today.
Item {
    id: root
    property bool primary: false
    readonly property color tint: primary ? ThemeHelpers.primaryColor : ThemeHelpers.tertiary

    implicitWidth: 8 + 16
    implicitHeight: 16

    Icon {
        x: 8
        codePoint: 0xE7E9
        size: 16
        color: root.tint
    }
    HoverHandler { id: hover }
    ToolTip {
        visible: hover.hovered
        text: "Hat heute Geburtstag"
        contentItem: Text { text: "Hat heute Geburtstag"; color: ThemeHelpers.onPrimary; font: ThemeHelpers.styledFont(ThemeHelpers.bodySmall) }
        background: Rectangle { radius: 24; color: root.tint }
    }
}
