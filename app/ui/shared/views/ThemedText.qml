import QtQuick
import Halvex

// A text in a theme style. With onPrimaryContainer the style stands on a light primary-container
// surface and takes the on-primary-container colour (size and weight stay the style's). A given
// `color` wins over both colours; fontWeight (−1 keeps the style's) and italic change the font;
// strikeThrough draws a line through the text in its colour; maxLines > 0 cuts the text with an
// ellipsis unless another `elide` is given. letterSpacing widens the style's letters (a sub-property
// set on `font` itself would drop the style's family).
Text {
    id: root
    property var textStyle: ThemeHelpers.bodyMedium
    property bool onPrimaryContainer: false
    property int fontWeight: -1
    property bool italic: false
    property bool strikeThrough: false
    property int maxLines: 0
    property real letterSpacing: 0

    font: {
        const f = ThemeHelpers.styledFont(textStyle, fontWeight, italic)
        f.strikeout = strikeThrough
        if (letterSpacing !== 0) f.letterSpacing = letterSpacing
        return f
    }
    color: onPrimaryContainer ? ThemeHelpers.onPrimaryContainer : textStyle.color
    wrapMode: Text.Wrap
    maximumLineCount: maxLines > 0 ? maxLines : 2147483647
    elide: maxLines > 0 ? Text.ElideRight : Text.ElideNone
}
