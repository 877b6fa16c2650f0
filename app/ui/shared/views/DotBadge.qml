import QtQuick
import Halvex

// A status dot: 8 across, or 12 with a 2-wide border when a border colour is given. With a tone
// (MainNavBadgeTone) the fill is the tone's colour.
Rectangle {
    id: root
    property int tone: -1
    property color fillColor: tone >= 0 ? ThemeHelpers.colorForTone(tone) : ThemeHelpers.error
    property color borderColor: "transparent"
    readonly property bool hasBorder: borderColor.a > 0

    function colorForTone(t) { return ThemeHelpers.colorForTone(t) }

    implicitWidth: hasBorder ? 12 : 8
    implicitHeight: implicitWidth
    width: implicitWidth
    height: implicitHeight
    radius: width / 2
    color: fillColor
    border.width: hasBorder ? 2 : 0
    border.color: borderColor
}
