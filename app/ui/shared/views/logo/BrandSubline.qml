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
    // The letters' widths in order, measured again whenever a letter is made or changes its width (a
    // line made asynchronously makes its letters one by one, after their positions were first worked out).
    property var letterWidths: []
    function measure() {
        const w = []
        for (let k = 0; k < letters.count; ++k) {
            const item = letters.itemAt(k)
            w.push(item ? item.implicitWidth : 0)
        }
        letterWidths = w
    }

    Repeater {
        id: letters
        model: root.word.split("")
        onItemAdded: (index, item) => {
            if (index === 0) root.implicitHeight = Qt.binding(() => item.implicitHeight)
            root.measure()
        }
        delegate: ThemedText {
            required property string modelData
            required property int index
            text: modelData
            textStyle: ThemeHelpers.bodyMedium
            fontWeight: 500
            lineHeight: 1.0
            maxLines: 1
            wrapMode: Text.NoWrap
            color: root.tint
            onImplicitWidthChanged: root.measure()
            x: {
                const w = root.letterWidths
                let before = 0
                let total = 0
                for (let k = 0; k < w.length; ++k) {
                    total += w[k]
                    if (k < index) before += w[k]
                }
                return w.length > 1 ? 2 + (root.width - 4 - total) / (w.length - 1) * index + before : 2
            }
        }
    }
}
