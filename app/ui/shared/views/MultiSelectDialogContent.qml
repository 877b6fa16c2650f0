import QtQuick
import Halvex

// The check-box list of a read-then-edit multi-select line: every tick goes to toggleAction at once
// (value, now chosen); the list keeps its own copy of the ticks from its start.
Column {
    id: root
    objectName: "multiSelectDialogContent"

    property var items: []
    property var selectedValues: []
    property var itemLabel: function(v) { return String(v) }
    // function(value, chosen).
    property var toggleAction: null

    property var selectedItems: []
    Component.onCompleted: selectedItems = (selectedValues || []).slice()

    function _same(a, b) {
        if (a === b) return true
        return a !== null && b !== null && typeof a === "object" && typeof b === "object"
               && a.id !== undefined && a.id === b.id
    }
    function isSelected(v) {
        for (let i = 0; i < selectedItems.length; ++i) if (_same(selectedItems[i], v)) return true
        return false
    }
    function toggleItem(v, chosen) {
        if (typeof toggleAction === "function") toggleAction(v, chosen)
        const copy = selectedItems.slice()
        if (chosen) {
            copy.push(v)
        } else {
            for (let i = 0; i < copy.length; ++i) {
                if (_same(copy[i], v)) { copy.splice(i, 1); break }
            }
        }
        selectedItems = copy
    }

    Repeater {
        model: root.items
        Item {
            id: row
            required property var modelData
            required property int index
            readonly property var value: root.items[index]
            readonly property bool ticked: root.isSelected(value)
            objectName: "toggleRow_" + index
            width: root.width
            height: 44
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.toggleItem(row.value, !row.ticked)
            }
            CheckboxDefault {
                id: box
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                value: row.ticked
                boxColor: ThemeHelpers.primaryColor
                tickColor: ThemeHelpers.onPrimary
                changedAction: function(v) { root.toggleItem(row.value, v) }
            }
            TextBodyLarge {
                anchors.left: box.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: String(root.itemLabel(row.value))
                color: ThemeHelpers.onPrimaryContainer
                maxLines: 1
                wrapMode: Text.NoWrap
            }
        }
    }
}
