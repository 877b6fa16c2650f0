import QtQuick
import Halvex

// The hint of an empty text input, begun after the caret's width so that the caret at the start of
// the line never covers its first letter.
ThemedText {
    id: root
    objectName: "fieldHint"
    // The TextField or TextArea the hint belongs to.
    property Item input: null
    readonly property real caretWidth: input ? Math.max(1, input.cursorRectangle.width) : 1
    x: input ? input.leftPadding + caretWidth + 2 : 0
    y: input ? input.topPadding : 0
    width: input ? Math.max(0, input.width - x - input.rightPadding) : 0
    visible: !!input && text !== "" && input.length === 0 && input.preeditText === ""
    textStyle: ThemeHelpers.bodyLarge
    color: ThemeHelpers.onSecondaryContainer
    maxLines: input && input.wrapMode !== undefined && input.wrapMode !== TextEdit.NoWrap ? 0 : 1
    verticalAlignment: Text.AlignTop
}
