import QtQuick
import Halvex

// The practice's anamnesis forms: name, number of fields and the therapy type a form is the default
// of. A row opens the form in the editor; its delete button asks first (only with the delete action).
// Without forms the empty note.
Section {
    id: root
    objectName: "anamnesisFormsSection"
    // {id, name, fieldCount, defaultLabel}
    property var rows: []
    property var openAction: null
    property var deleteAction: null
    padding: 8

    function confirmDelete(row) {
        const remove = root.deleteAction
        DialogHost.showDialog("DialogAlert", {
            title: "Anamnesebogen löschen",
            message: "Bogen \"" + row.name + "\" wirklich löschen?",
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
            columns: [{ title: "Name", weight: 2 }, { title: "Felder", weight: 1 }, { title: "Standard-Typ", weight: 1 },
                      { title: "", weight: 1 }]
        }
        Repeater {
            model: root.rows
            delegate: Column {
                id: row
                required property var modelData
                required property int index
                objectName: "anamnesisForm_" + modelData.name
                width: parent.width
                TableRowDivider { visible: row.index > 0; width: parent.width }
                TableBodyRow {
                    width: parent.width
                    textColor: ThemeHelpers.onPrimary
                    tapAction: () => { if (root.openAction) root.openAction(row.modelData.id) }
                    cells: [
                        { text: row.modelData.name, weight: 2 },
                        { text: String(row.modelData.fieldCount), weight: 1 },
                        { text: row.modelData.defaultLabel, weight: 1 },
                        root.deleteAction ? { weight: 1, deleteAction: true, onAction: () => root.confirmDelete(row.modelData) }
                                          : { weight: 1, text: "" }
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
                objectName: "anamnesisFormsEmpty"
                y: 24
                width: parent.width
                message: "Noch keine Anamnesebögen."
                icon: 0xE873
                color: ThemeHelpers.onPrimary
            }
        }
    }
}
