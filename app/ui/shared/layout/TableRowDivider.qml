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
    DividerColored {
        y: 4
        width: parent.width
        fade: true
        inset: 32
        color: root.color.a > 0 ? root.color : root.defaultColor
    }
}
