import QtQuick
import Halvex

// A glyph of the icon font by code point (Icons.Plus …).
Text {
    id: root
    property int codePoint: 0
    property real size: 24

    text: codePoint > 0 ? ThemeHelpers.glyph(codePoint) : ""
    font.family: ThemeHelpers.iconFontFamily
    font.pixelSize: size
    color: ThemeHelpers.onPrimary
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
