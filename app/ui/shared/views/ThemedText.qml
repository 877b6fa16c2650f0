import QtQuick
import Halvex

// A text in a theme style. `color` replaces the style's colour; fontWeight (−1 keeps the style's)
// and italic change the font; maxLines > 0 cuts the text with an ellipsis.
Text {
    id: root
    property var textStyle: ThemeHelpers.bodyMedium
    property int fontWeight: -1
    property bool italic: false
    property int maxLines: 0

    font: ThemeHelpers.styledFont(textStyle, fontWeight, italic)
    color: textStyle.color
    wrapMode: Text.Wrap
    maximumLineCount: maxLines > 0 ? maxLines : 2147483647
    elide: maxLines > 0 ? Text.ElideRight : Text.ElideNone
}
