import QtQuick
import Halvex

// The treatments table of one therapy type: name, short name, price and (with the room flag, from a
// screen width of 700) what the treatment needs; the first three sort on a header tap, descending
// first, by the texts' code units or the price. With the edit actions a row opens the treatment and
// its delete icon asks first; an empty list shows the empty text and the import button.
Section {
    id: root
    property string therapyType: "physiotherapie"
    property var rows: []
    property bool showRoomColumn: false
    property string emptyText: ""
    // Null: the table is read-only.
    property var openAction: null
    property var deleteAction: null
    property var importAction: null

    readonly property bool sport: therapyType === "sporttherapie"
    readonly property string kind: sport ? "Sporttherapie" : "Behandlung"
    readonly property int roomColumnWidth: showRoomColumn ? 700 : 100000
    property string sortKey: ""
    property bool ascending: false
    readonly property var sortedRows: {
        const list = rows.slice()
        if (sortKey === "") return list
        const value = r => sortKey === "priceCents" ? r.priceCents : String(r[sortKey] === undefined ? "" : r[sortKey])
        list.sort((a, b) => {
            const x = value(a), y = value(b)
            return (x < y ? -1 : x > y ? 1 : 0) * (ascending ? 1 : -1)
        })
        return list
    }
    function sortBy(key, up) { sortKey = key; ascending = up }

    objectName: "treatmentsSection"
    blurred: true
    padding: 8
    Column {
        width: parent.width
        TableHeader {
            objectName: "treatmentsHeader"
            visible: root.rows.length > 0
            width: parent.width
            columns: [
                { title: root.kind, weight: 2, sortable: true, onSort: up => root.sortBy("title", up) },
                { title: "Kürzel", weight: 1, sortable: true, onSort: up => root.sortBy("sortShortName", up) },
                { title: "Preis", weight: 1, sortable: true, onSort: up => root.sortBy("priceCents", up) },
                { title: "Benötigt", weight: 1, minScreenWidth: root.roomColumnWidth },
                { title: "", width: 40 }
            ]
        }
        Repeater {
            model: root.sortedRows
            delegate: Column {
                id: row
                required property var modelData
                required property int index
                objectName: modelData.tag
                width: parent.width
                TableRowDivider { visible: row.index > 0; width: parent.width }
                TableBodyRow {
                    width: parent.width
                    textColor: ThemeHelpers.onPrimary
                    tapAction: root.openAction ? () => root.openAction(row.modelData.id) : null
                    cells: [
                        { text: row.modelData.title, weight: 2 },
                        { text: row.modelData.shortName, weight: 1 },
                        { text: row.modelData.priceText, weight: 1 },
                        { text: row.modelData.withoutTherapist ? "Nur Raum" : "Therapeut", weight: 1,
                          minScreenWidth: root.roomColumnWidth },
                        root.deleteAction ? { width: 40, deleteAction: true, onAction: () => DialogHost.showDialog("DialogAlert", {
                              title: root.kind + " löschen",
                              message: row.modelData.dialogMessage,
                              maximumWidth: 380,
                              confirmLabel: "Löschen",
                              destructive: true,
                              confirmAction: () => { if (root.deleteAction) root.deleteAction(row.modelData.id) }
                          }) } : { width: 40, text: "" }
                    ]
                }
            }
        }
        Column {
            objectName: "treatmentsEmpty"
            visible: root.rows.length === 0
            width: parent.width
            spacing: 16
            topPadding: 16
            bottomPadding: 16
            TextEmptyList {
                width: parent.width
                message: root.emptyText
                icon: root.sport ? 0xEB43 : 0xE3F3
                color: ThemeHelpers.onPrimary
            }
            ButtonPrimary {
                objectName: "treatmentsEmptyImport"
                visible: root.importAction !== null
                anchors.horizontalCenter: parent.horizontalCenter
                icon: Icons.Download
                label: root.sport ? "Standard-Sporttherapien hinzufügen" : "Standardbehandlungen importieren"
                backgroundColor: ThemeHelpers.primaryContainer
                foregroundColor: ThemeHelpers.onPrimaryContainer
                pressAction: root.importAction
            }
        }
    }
}
