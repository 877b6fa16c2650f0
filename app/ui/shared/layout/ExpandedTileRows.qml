import QtQuick
import Halvex

// A row of equal tiles, 8 apart; below a width of 700 more than four tiles break into two rows (the
// first with half of them, rounded up), 8 apart. A tile finds its place in `tiles` as its parent's
// `tileIndex` (the same component can then show each entry of a list).
Item {
    id: root
    property var tiles: []
    readonly property int firstRowCount: LayoutRules.tileFirstRowCount(tiles.length, width)
    readonly property var rows: firstRowCount >= tiles.length ? [tiles] : [tiles.slice(0, firstRowCount), tiles.slice(firstRowCount)]
    width: parent ? parent.width : implicitWidth
    implicitHeight: column.height

    Column {
        id: column
        width: parent.width
        spacing: 8
        Repeater {
            model: root.rows
            delegate: Row {
                id: tileRow
                required property var modelData
                required property int index
                readonly property int firstIndex: index === 0 ? 0 : root.firstRowCount
                objectName: "tileRow" + index
                spacing: 8
                readonly property real tileWidth: modelData.length > 0 ? (column.width - 8 * (modelData.length - 1)) / modelData.length : 0
                Repeater {
                    model: tileRow.modelData
                    delegate: Loader {
                        required property var modelData
                        required property int index
                        readonly property int tileIndex: tileRow.firstIndex + index
                        width: tileRow.tileWidth
                        sourceComponent: modelData
                    }
                }
            }
        }
    }
}
