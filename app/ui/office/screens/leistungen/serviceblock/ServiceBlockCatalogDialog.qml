import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// "Positionen hinzufügen": the fee catalogue to tick positions in, searchable and filtered by fee
// schedule, GebüH before GOÄ and each by its code's numbers. Positions already present are ticked and
// fixed. "Übernehmen" closes with the keys of the ticked positions in catalogue order, also those a
// filter hides now; "Abbrechen" closes without a result.
DialogAlertContent {
    id: root
    objectName: "serviceBlockCatalogDialog"
    property ServiceBlockCatalogModel catalog: null
    property bool filterShown: false
    property var typeFilters: []
    readonly property TextController search: TextController {}
    readonly property alias positions: positions

    function setType(type, on) {
        const next = typeFilters.filter(t => t !== type)
        if (on) next.push(type)
        typeFilters = next
    }

    ServiceBlockCatalogFilter {
        id: positions
        sourceModel: root.catalog
        query: root.search.text
        types: root.typeFilters
    }
    SectionFilterEntry {
        id: gebuhChip
        label: "GebüH"
        color: ThemeHelpers.secondaryColor
        selected: root.typeFilters.indexOf("GebüH") >= 0
        selectedAction: on => root.setType("GebüH", on)
    }
    SectionFilterEntry {
        id: goaChip
        label: "GOÄ"
        color: ThemeHelpers.secondaryColor
        selected: root.typeFilters.indexOf("GOÄ") >= 0
        selectedAction: on => root.setType("GOÄ", on)
    }

    title: "Positionen hinzufügen"
    maxContentWidth: 560
    confirmLabel: "Übernehmen"
    cancelLabel: "Abbrechen"
    closeOnAction: false
    confirmAction: function() { DialogHost.closeDialogOf(root, root.catalog ? root.catalog.chosenKeys() : [], true) }
    cancelAction: function() { root.close() }

    // The content area: 560 × 500 where the window allows it.
    content: Item {
        implicitHeight: Math.max(240, Math.min(500, root.windowHeight - 190))
        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            FieldOutlinedSearch {
                objectName: "catalogSearch"
                Layout.fillWidth: true
                controller: root.search
                autofocus: true
                showFilterButton: true
                filterAction: () => root.filterShown = !root.filterShown
            }
            SectionFilterRow {
                objectName: "catalogFilterRow"
                Layout.fillWidth: true
                open: root.filterShown
                title: "Filtern:"
                entries: [gebuhChip, goaChip]
                closeAction: () => root.filterShown = false
            }
            Section {
                id: listArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 100
                blurred: false
                Item {
                    width: listArea.width
                    height: listArea.height
                    ListView {
                        id: list
                        objectName: "catalogList"
                        anchors.fill: parent
                        visible: positions.count > 0
                        model: positions
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}
                        delegate: Item {
                            id: entry
                            required property int index
                            required property string key
                            required property string title
                            required property string subtitle
                            required property bool present
                            required property bool checked
                            objectName: "catalogEntry"
                            width: ListView.view.width
                            height: Math.max(48, texts.implicitHeight + 12)
                            TableRowDivider {
                                visible: entry.index > 0
                                width: parent.width
                                height: 1
                            }
                            MouseArea {
                                anchors.fill: parent
                                enabled: !entry.present
                                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                onClicked: root.catalog.setChecked(entry.key, !entry.checked)
                            }
                            CheckboxDefault {
                                id: box
                                objectName: "catalogEntryCheck"
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                value: entry.checked
                                changedAction: entry.present ? null : v => root.catalog.setChecked(entry.key, v)
                            }
                            Column {
                                id: texts
                                x: box.x + box.width + 12
                                width: parent.width - x - 12
                                anchors.verticalCenter: parent.verticalCenter
                                TextBodyMedium {
                                    objectName: "catalogEntryTitle"
                                    width: parent.width
                                    maxLines: 2
                                    elide: Text.ElideRight
                                    color: ThemeHelpers.onPrimary
                                    text: entry.title
                                }
                                TextBodySmall {
                                    objectName: "catalogEntrySubtitle"
                                    width: parent.width
                                    maxLines: 1
                                    elide: Text.ElideRight
                                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.8)
                                    text: entry.subtitle
                                }
                            }
                        }
                    }
                    TextEmptyList {
                        objectName: "catalogEmpty"
                        visible: positions.count === 0
                        anchors.centerIn: parent
                        width: parent.width
                        message: "Keine passenden Positionen"
                        icon: Icons.Search
                        color: ThemeHelpers.onPrimary
                    }
                }
            }
        }
    }
}
