import QtQuick
import QtQuick.Layouts
import Halvex

// Choose several values with a search box and check boxes. Ticks are collected and reported only
// by "Übernehmen" (confirmAction with the ticked values: the initial selection, then the values
// ticked since); "Abbrechen" reports nothing. Ticked values that the search hides stay ticked.
// `items` and `initialSelection` take a list, or a function returning one (so the values reach
// confirmAction as the caller's own objects).
DialogAlertContent {
    id: root
    objectName: "fieldMultiSelectDialog"

    property var items: []
    property var initialSelection: []
    // function(value) → text.
    property var itemLabel: function(v) { return String(v) }
    // function(value) → list of further texts the search matches; null: none.
    property var searchTerms: null
    // function(list of values).
    property var selectionConfirmAction: null

    readonly property var itemList: typeof items === "function" ? items() : (items || [])
    property var selected: []
    property string query: ""
    readonly property var filtered: _filter(itemList, query)
    readonly property TextController searchController: searchText

    TextController { id: searchText }
    Connections {
        target: searchText
        function onTextChanged() {
            const q = SelectionRules.normalizedQuery(searchText.text)
            if (q !== root.query) root.query = q
        }
    }
    Component.onCompleted: {
        const initial = typeof initialSelection === "function" ? initialSelection() : (initialSelection || [])
        selected = initial.slice()
    }

    function _filter(list, q) {
        if (q === "") return list
        return list.filter(v => SelectionRules.matches(String(itemLabel(v)),
                                                        typeof searchTerms === "function" ? (searchTerms(v) || []) : [], q))
    }
    function _same(a, b) {
        if (a === b) return true
        return a !== null && b !== null && typeof a === "object" && typeof b === "object"
               && a.id !== undefined && a.id === b.id
    }
    function indexIn(list, v) {
        for (let i = 0; i < list.length; ++i) if (_same(list[i], v)) return i
        return -1
    }
    function isSelected(v) { return indexIn(selected, v) >= 0 }
    function setTicked(v, ticked) {
        const copy = selected.slice()
        const i = indexIn(copy, v)
        if (ticked && i < 0) copy.push(v)
        else if (!ticked && i >= 0) copy.splice(i, 1)
        selected = copy
    }

    title: ""
    confirmLabel: "Übernehmen"
    cancelLabel: "Abbrechen"
    confirmAction: function() {
        if (typeof root.selectionConfirmAction === "function") root.selectionConfirmAction(root.selected.slice())
    }
    windowWidth: Math.min(width, 440)

    content: Component {
        ColumnLayout {
            spacing: 8
            FieldOutlinedSearch {
                objectName: "multiSelectSearch"
                controller: root.searchController
                Layout.fillWidth: true
            }
            TextBodyMedium {
                objectName: "noMatches"
                visible: root.filtered.length === 0
                text: "Keine Treffer."
                Layout.topMargin: 16
                Layout.bottomMargin: 16
                Layout.fillWidth: true
            }
            ListView {
                id: rows
                objectName: "multiSelectRows"
                visible: root.filtered.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 360)
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.filtered
                delegate: Item {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property var value: root.filtered[index]
                    readonly property bool ticked: root.isSelected(value)
                    objectName: "multiSelectRow_" + index
                    width: ListView.view.width
                    height: 48
                    CheckboxDefault {
                        id: box
                        anchors.left: parent.left
                        anchors.leftMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        value: row.ticked
                        changedAction: function(v) { root.setTicked(row.value, v) }
                    }
                    TextBodyLarge {
                        anchors.left: box.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(root.itemLabel(row.value))
                        color: ThemeHelpers.onPrimary
                        maxLines: 1
                    }
                    MouseArea {
                        anchors.fill: parent
                        anchors.leftMargin: box.width + 4
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.setTicked(row.value, !row.ticked)
                    }
                }
            }
        }
    }
}
