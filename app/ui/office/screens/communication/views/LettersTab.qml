import QtQuick
import Halvex

// "Briefversand": the practice's letters, open ones first, searchable and filtered by status chips. The
// whole tab scrolls; the card lists every row.
Flickable {
    id: root
    objectName: "lettersTab"
    property CommunicationViewModel viewModel: null
    property int revision: 0
    readonly property var rows: revision >= 0 && viewModel ? viewModel.letterRows() : []
    readonly property var chips: revision >= 0 && viewModel ? viewModel.letterFilterChips() : []
    readonly property bool filterShown: revision >= 0 && viewModel ? viewModel.state.showLetterFilter : false
    readonly property string query: viewModel ? viewModel.letterSearch.text.trim() : ""
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property var columns: [
        { title: "Patient", weight: 2 },
        { title: "Betreff", weight: 2 },
        { title: "Erstellt", weight: 1, minScreenWidth: 700 },
        { title: "Status", weight: 1 }
    ]

    contentHeight: content.height + 44
    clip: true

    Component {
        id: statusCell
        Item {
            readonly property var row: parent && parent.parent && parent.parent.cellData ? parent.parent.cellData.row || ({}) : ({})
            implicitHeight: Math.max(20, pill.height)
            StatusPill {
                id: pill
                objectName: "letterStatusPill"
                anchors.verticalCenter: parent.verticalCenter
                label: parent.row.statusLabel || ""
                color: parent.row.statusColor || "grey"
                tooltip: parent.row.statusTooltip || ""
            }
        }
    }

    Column {
        id: content
        x: 16
        y: 16
        width: root.width - 32
        spacing: 16
        FieldOutlinedSearch {
            objectName: "letterSearch"
            width: parent.width
            controller: root.viewModel ? root.viewModel.letterSearch : null
            showFilterButton: true
            filterAction: () => root.viewModel.toggleLetterFilterRow()
        }
        SectionFilterRow {
            objectName: "letterFilterRow"
            width: parent.width
            open: root.filterShown
            title: "Status:"
            entries: root.chips.map(c => ({ label: c.label, color: c.color, selected: c.selected,
                                            selectedAction: selected => root.viewModel.toggleLetterFilter(c.key, selected) }))
            closeAction: () => root.viewModel.toggleLetterFilterRow()
        }
        Section {
            objectName: "letterCard"
            width: parent.width
            Column {
                width: parent.width
                TableHeader {
                    objectName: "letterHeader"
                    width: parent.width
                    screenWidth: root.screenWidth
                    columns: root.columns
                    blurredBackground: false
                }
                Repeater {
                    model: root.rows
                    delegate: Column {
                        id: rowItem
                        required property var modelData
                        required property int index
                        width: parent.width
                        TableBodyRow {
                            objectName: "letterRow"
                            width: parent.width
                            screenWidth: root.screenWidth
                            textColor: ThemeHelpers.onPrimary
                            cells: [
                                { weight: 2, text: rowItem.modelData.patientName, avatar: true, maxLines: 1 },
                                { weight: 2, text: rowItem.modelData.subject || "\u200b" },
                                { weight: 1, minScreenWidth: 700, text: rowItem.modelData.created, maxLines: 1 },
                                { weight: 1, child: statusCell, row: rowItem.modelData }
                            ]
                        }
                        TableRowDivider { visible: rowItem.index < root.rows.length - 1 }
                    }
                }
                TextEmptyList {
                    objectName: "letterEmpty"
                    visible: root.rows.length === 0
                    width: parent.width
                    height: visible ? implicitHeight + 48 : 0
                    message: root.query !== "" ? "Keine passenden Briefe gefunden." : "Keine Briefe vorhanden."
                    color: ThemeHelpers.onPrimary
                    icon: 0xE89B
                }
            }
        }
    }
}
