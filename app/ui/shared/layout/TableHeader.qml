import QtQuick
import Halvex

// The header row of a list table: the titles of the visible columns (a column is shown when the
// screen is at least its minScreenWidth wide), a faded divider below, over a translucent bar unless
// the background is off or transparent. A tap on a sortable title sorts: the sorted column flips its
// direction, another column starts descending; then its onSort gets the ascending flag.
// Each column: {title, weight, width, minScreenWidth, avatarGap, sortable, onSort, badgeCount, badgeTooltip}.
Item {
    id: root
    property var columns: []
    property bool onPrimaryContainer: false
    property color titleColor: "transparent"
    property color dividerColor: "transparent"
    property bool compact: false
    property bool blurredBackground: true
    property bool transparentBackground: false
    property real sidePadding: 16
    property real screenWidth: Window.width > 0 ? Window.width : width
    // The sort choice: the index in `columns` (−1 for none) and the direction.
    property int sortedIndex: -1
    property bool ascending: false

    readonly property var shownIndexes: {
        const out = []
        for (let i = 0; i < columns.length; ++i)
            if ((columns[i].minScreenWidth || 0) <= screenWidth) out.push(i)
        return out
    }
    readonly property var shownColumns: shownIndexes.map(i => columns[i])
    readonly property var widths: LayoutRules.flexWidths(shownColumns.map(c => ({ width: c.width, weight: c.weight, avatarGap: c.avatarGap })),
                                                         Math.max(0, width - 2 * sidePadding), 8)
    readonly property color resolvedDividerColor: dividerColor.a > 0 ? dividerColor
                                                  : (titleColor.a > 0 ? titleColor : ThemeHelpers.secondaryColor)

    function tap(index) {
        const column = columns[index]
        if (!column || !column.sortable) return
        const next = LayoutRules.nextSort(sortedIndex, ascending, index)
        sortedIndex = next.index
        ascending = next.ascending
        if (typeof column.onSort === "function") column.onSort(ascending)
    }

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.height

    BarBlurred {
        objectName: "tableHeaderBar"
        visible: root.blurredBackground
        barHeight: 58
        padding: 16
        color: ThemeHelpers.primaryColor
        darken: true
        alpha: 230
        blurRadius: 4
        transparent: root.onPrimaryContainer || root.transparentBackground
    }
    Column {
        id: column
        width: parent.width
        Item { width: 1; height: root.compact ? 8 : 16 }
        Row {
            id: titles
            objectName: "tableHeaderTitles"
            x: root.sidePadding
            spacing: 8
            Repeater {
                model: root.shownIndexes
                delegate: Item {
                    required property int modelData
                    required property int index
                    readonly property var descriptor: root.columns[modelData]
                    objectName: "headerColumn" + modelData
                    width: root.widths[index] || 0
                    height: title.implicitHeight
                    ColumnTitle {
                        id: title
                        visible: !parent.descriptor.avatarGap
                        width: parent.width
                        title: parent.descriptor.title || ""
                        onPrimaryContainer: root.onPrimaryContainer
                        compact: root.compact
                        titleColor: root.titleColor
                        sortable: parent.descriptor.sortable === true
                        selected: root.sortedIndex === parent.modelData
                        ascending: root.ascending
                        badgeCount: parent.descriptor.badgeCount || 0
                        badgeTooltip: parent.descriptor.badgeTooltip || ""
                        onTapped: root.tap(parent.modelData)
                    }
                }
            }
        }
        Item { width: 1; height: root.compact ? 4 : 16 }
        DividerColored {
            width: parent.width
            fade: true
            inset: 16
            color: root.resolvedDividerColor
        }
    }
}
