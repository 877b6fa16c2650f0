import QtQuick
import Halvex

// One bullet row: indented 8, "•", 8 and the text over the rest of the width, aligned at the top.
Item {
    id: root
    property string text: ""
    property color textColor: ThemeHelpers.onPrimaryContainer
    implicitHeight: Math.max(dot.implicitHeight, body.implicitHeight)

    TextBodyMedium { id: dot; x: 8; text: "•"; color: root.textColor }
    TextBodyMedium {
        id: body
        x: dot.x + dot.width + 8
        width: root.width - x
        text: root.text
        color: root.textColor
    }
}
