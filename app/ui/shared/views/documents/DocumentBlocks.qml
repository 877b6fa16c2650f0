import QtQuick
import Halvex

// Document blocks one below the other: a heading has 24 above it (not the first block) and 8 below,
// a bullet 4 below, a paragraph 16 below. blocks: a list of {kind, text}.
Column {
    id: root
    property var blocks: []
    property color textColor: ThemeHelpers.onPrimaryContainer

    Repeater {
        model: root.blocks
        delegate: Column {
            id: block
            required property var modelData
            required property int index
            width: root.width
            Item { width: 1; height: block.modelData.kind === "heading" && block.index > 0 ? 24 : 0 }
            TextTitleLarge {
                visible: block.modelData.kind === "heading"
                width: parent.width
                text: block.modelData.text
                color: root.textColor
            }
            DocumentBullet {
                visible: block.modelData.kind === "bullet"
                width: parent.width
                text: block.modelData.text
                textColor: root.textColor
            }
            TextBodyMedium {
                visible: block.modelData.kind === "paragraph"
                width: parent.width
                text: block.modelData.text
                color: root.textColor
            }
            Item {
                width: 1
                height: block.modelData.kind === "heading" ? 8 : block.modelData.kind === "bullet" ? 4 : 16
            }
        }
    }
}
