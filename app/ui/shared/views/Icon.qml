import QtQuick
import Halvex

// A glyph of the icon font by code point (Icons.Plus …), outlined unless rounded.
Text {
    id: root
    property int codePoint: 0
    property real size: 24
    // The rounded style of the icon font instead of the outlined one.
    property bool rounded: false

    text: codePoint > 0 ? ThemeHelpers.glyph(codePoint) : ""
    font.family: rounded ? ThemeHelpers.roundedIconFontFamily : ThemeHelpers.iconFontFamily
    font.pixelSize: size
    color: ThemeHelpers.onPrimary
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
