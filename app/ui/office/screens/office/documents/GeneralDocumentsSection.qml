import QtQuick
import Halvex

// The uploaded print templates, newest first: a row opens the PDF, its delete button asks first (only
// with the delete action); without documents the empty note.
Section {
    id: root
    objectName: "generalDocumentsSection"
    property var rows: []
    property var openAction: null
    // Null: read-only.
    property var deleteAction: null
    padding: 8

    function confirmDelete(row) {
        const remove = root.deleteAction
        DialogHost.showDialog("DialogAlert", {
            title: "Dokument löschen",
            message: row.deleteMessage,
            maximumWidth: 380,
            confirmLabel: "Löschen",
            destructive: true,
            confirmAction: () => remove(row.id)
        })
    }

    Column {
        width: parent.width
        TableHeader {
            width: parent.width
            visible: root.rows.length > 0
            columns: [{ title: "Titel", weight: 2 }, { title: "", width: 40 }]
        }
        Repeater {
            model: root.rows
            delegate: Column {
                id: row
                required property var modelData
                required property int index
                objectName: "generalDocument_" + modelData.title
                width: parent.width
                TableRowDivider { visible: row.index > 0; width: parent.width }
                TableBodyRow {
                    width: parent.width
                    textColor: ThemeHelpers.onPrimary
                    tapAction: () => { if (root.openAction) root.openAction(row.modelData.id) }
                    cells: [
                        { text: row.modelData.title, weight: 2 },
                        root.deleteAction ? { width: 40, deleteAction: true, onAction: () => root.confirmDelete(row.modelData) }
                                          : { width: 40, text: "" }
                    ]
                }
            }
        }
        Item {
            visible: root.rows.length === 0
            width: parent.width
            implicitHeight: empty.implicitHeight + 48
            TextEmptyList {
                id: empty
                objectName: "generalDocumentsEmpty"
                y: 24
                width: parent.width
                message: "Noch keine Dokumente hochgeladen."
                icon: 0xE873
                color: ThemeHelpers.onPrimary
            }
        }
    }
}
