import QtQuick
import Halvex

// The service blocks table: name, number of positions (from a screen width of 700) and the sum of the
// live items' prices; a row opens the block, its delete icon asks first.
Section {
    id: root
    property var rows: []
    property string emptyText: ""
    property var openAction: null
    property var deleteAction: null

    objectName: "serviceBlocksSection"
    blurred: true
    padding: 8
    Column {
        width: parent.width
        TableHeader {
            width: parent.width
            columns: [
                { title: "Leistungsblöcke", weight: 3 },
                { title: "Positionen", weight: 1, minScreenWidth: 700 },
                { title: "Gesamtpreis", weight: 1 },
                { title: "", width: 40 }
            ]
        }
        Repeater {
            model: root.rows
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
                    tapAction: () => { if (root.openAction) root.openAction(row.modelData.id) }
                    cells: [
                        { text: row.modelData.title, weight: 3 },
                        { text: String(row.modelData.itemCount), weight: 1, minScreenWidth: 700 },
                        { text: row.modelData.priceText, weight: 1 },
                        { width: 40, deleteAction: true, onAction: () => DialogHost.showDialog("DialogAlert", {
                              title: "Leistungsblock löschen",
                              message: row.modelData.dialogMessage,
                              maximumWidth: 380,
                              confirmLabel: "Löschen",
                              destructive: true,
                              confirmAction: () => { if (root.deleteAction) root.deleteAction(row.modelData.id) }
                          }) }
                    ]
                }
            }
        }
        TextEmptyList {
            objectName: "serviceBlocksEmpty"
            visible: root.rows.length === 0
            width: parent.width
            message: root.emptyText
            icon: 0xEB4C
            color: ThemeHelpers.onPrimary
        }
    }
}
