import QtQuick
import Halvex

// The service blocks table: name, the names of its positions (from a screen width of 700) and the sum
// of their prices. With the edit actions a row opens the block and its delete icon asks first.
Section {
    id: root
    property var rows: []
    property string emptyText: ""
    // Null: the table is read-only.
    property var openAction: null
    property var deleteAction: null

    objectName: "serviceBlocksSection"
    blurred: true
    padding: 8
    Column {
        width: parent.width
        TableHeader {
            visible: root.rows.length > 0
            width: parent.width
            columns: [
                { title: "Leistungsblöcke", weight: 1 },
                { title: "Positionen", weight: 3, minScreenWidth: 700 },
                { title: "Gesamtpreis", width: 120 },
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
                    tapAction: root.openAction ? () => root.openAction(row.modelData.id) : null
                    cells: [
                        { text: row.modelData.title, weight: 1 },
                        { text: row.modelData.subtitle, weight: 3, minScreenWidth: 700 },
                        { text: row.modelData.priceText, width: 120 },
                        root.deleteAction ? { width: 40, deleteAction: true, onAction: () => DialogHost.showDialog("DialogAlert", {
                              title: "Leistungsblock löschen",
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
