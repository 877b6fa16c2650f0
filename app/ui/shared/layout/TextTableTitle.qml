import QtQuick
import Halvex

// A column title: title small when compact, else title medium; one line with an ellipsis.
ThemedText {
    property bool compact: false
    textStyle: compact ? ThemeHelpers.titleSmall : ThemeHelpers.titleMedium
    maxLines: 1
    wrapMode: Text.NoWrap
}
