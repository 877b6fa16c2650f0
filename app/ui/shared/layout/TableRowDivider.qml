import QtQuick
import Halvex

// The divider between table rows: 4 above and below a faded line inset 32, in the given colour, else
// the section border colour at half its alpha.
Item {
    id: root
    property color color: "transparent"
    readonly property color defaultColor: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.09)
    width: parent ? parent.width : 100
    implicitHeight: 9
    height: 9
    readonly property color lineColor: root.color.a > 0 ? root.color : root.defaultColor
    // A faded DividerColored, drawn by one item: a list has one per row.
    Rectangle {
        id: line
        readonly property real fadeStop: width > 0 ? Math.min(0.5, Math.max(0, 16 / width)) : 0
        x: 32
        y: 4
        width: Math.max(0, root.width - 64)
        height: 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: line.fadeStop; color: root.lineColor }
            GradientStop { position: 1 - line.fadeStop; color: root.lineColor }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
