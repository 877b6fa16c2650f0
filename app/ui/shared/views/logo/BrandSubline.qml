import QtQuick
import Halvex

// The brand word's letters spread over the whole width (first at the left, last at the right edge,
// 2 px inset), so the line is as wide as the word above it.
Item {
    id: root
    property bool onPrimaryContainer: false
    property color color: "transparent"
    readonly property string word: "vostani"
    readonly property color tint: color.a > 0 ? color : onPrimaryContainer ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onSurface

    // As tall as a letter; the first letter gives it once the repeater has made it.
    implicitHeight: 0

    Repeater {
        id: letters
        model: root.word.split("")
        onItemAdded: (index, item) => { if (index === 0) root.implicitHeight = Qt.binding(() => item.implicitHeight) }
        delegate: ThemedText {
            required property string modelData
            required property int index
            readonly property real span: root.width - 4 - letterWidth
            property real letterWidth: implicitWidth
            text: modelData
            textStyle: ThemeHelpers.bodyMedium
            fontWeight: 500
            lineHeight: 1.0
            maxLines: 1
            wrapMode: Text.NoWrap
            color: root.tint
            x: letters.count > 1 ? 2 + (root.width - 4 - totalWidth()) / (letters.count - 1) * index + widthBefore(index) : 2
            function widthBefore(i) { let w = 0; for (let k = 0; k < i; ++k) w += letters.itemAt(k) ? letters.itemAt(k).implicitWidth : 0; return w }
            function totalWidth() { let w = 0; for (let k = 0; k < letters.count; ++k) w += letters.itemAt(k) ? letters.itemAt(k).implicitWidth : 0; return w }
        }
    }
}
