import QtQuick
import Halvex

// A tooltip with the full text that shows only while the child's text does not fit in the
// available width (one line, or maxLines).
TooltipDefault {
    id: root
    property string text: ""
    property int maxLines: 1
    property font textFont: child && child.font !== undefined ? child.font : Qt.application.font

    readonly property bool overflowing: ThemeHelpers.textOverflows(text, textFont, width, maxLines)

    message: text.length === 0 ? " " : text
    tooltipVisible: overflowing
}
