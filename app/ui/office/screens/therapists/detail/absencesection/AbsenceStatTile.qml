import QtQuick
import Halvex

// One figure of the year overview: icon and label in capitals, the value with its unit, a caption; the
// highlighted tile stands on the theme's secondary colour. Label and caption keep room for the lines their
// width may need, so that tiles of one width stand equally high.
Rectangle {
    id: root
    // {label, icon, value, unit, caption, highlighted}
    property var tile: ({})
    readonly property bool highlighted: tile.highlighted === true
    readonly property int labelLines: width < 170 ? 2 : 1
    readonly property int captionLines: width < 260 ? 2 : 1

    objectName: "absenceTile"
    width: parent ? parent.width : 160
    implicitHeight: column.height + 24
    height: implicitHeight
    radius: 16
    color: highlighted ? ThemeHelpers.secondaryColor : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.06)
    border.width: 1
    border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12)

    FontMetrics { id: smallMetrics; font: label.font }

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 6
        Item {
            width: parent.width
            height: root.labelLines * smallMetrics.lineSpacing
            Icon {
                codePoint: root.tile.icon || 0
                size: 16
                color: ThemeHelpers.onPrimary
                y: Math.max(0, (smallMetrics.lineSpacing - 16) / 2)
            }
            TextBodySmall {
                id: label
                objectName: "tileLabel"
                x: 22
                width: parent.width - 22
                text: (root.tile.label || "").toUpperCase()
                color: ThemeHelpers.onPrimary
                maxLines: root.labelLines
            }
        }
        Row {
            spacing: 4
            TextDisplayMedium {
                id: value
                objectName: "tileValue"
                text: root.tile.value !== undefined ? String(root.tile.value) : ""
                fontWeight: 700
                color: ThemeHelpers.onPrimary
            }
            TextBodyMedium {
                objectName: "tileUnit"
                anchors.baseline: value.baseline
                text: root.tile.unit || ""
                color: ThemeHelpers.onPrimary
            }
        }
        Item {
            width: parent.width
            height: root.captionLines * smallMetrics.lineSpacing
            TextBodySmall {
                objectName: "tileCaption"
                width: parent.width
                text: root.tile.caption || ""
                color: ThemeHelpers.onPrimary
                opacity: 0.7
                maxLines: root.captionLines
            }
        }
    }
}
