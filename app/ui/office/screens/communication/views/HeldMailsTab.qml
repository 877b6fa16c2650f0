import QtQuick
import Halvex

// "Freigabe": the held automatic mails, searchable by patient, kind, subject and address.
Item {
    id: root
    objectName: "heldMailsTab"
    property CommunicationViewModel viewModel: null
    property int revision: 0
    readonly property var rows: revision >= 0 && viewModel ? viewModel.pendingMailRows() : []
    readonly property string query: viewModel ? viewModel.pendingMailSearch.text.trim() : ""

    FieldOutlinedSearch {
        id: search
        objectName: "heldMailSearch"
        x: 16
        y: 16
        width: root.width - 32
        controller: root.viewModel ? root.viewModel.pendingMailSearch : null
    }
    TextBodyMedium {
        id: note
        objectName: "heldMailNote"
        visible: root.rows.length > 0
        x: 16
        y: search.y + search.height + 16
        width: root.width - 32
        height: visible ? implicitHeight : 0
        color: ThemeHelpers.onPrimary
        text: "Diese E-Mails gehen erst raus, wenn du sie hier abschickst — so geht nichts an einen Patienten, das niemand gesehen hat. Den automatischen Versand schaltest du je Art in den Einstellungen ein."
    }
    CommunicationTableCard {
        x: 16
        y: note.y + note.height + 16
        width: root.width - 32
        height: Math.max(0, root.height - y)
        listName: "heldMailList"
        rows: root.rows
        emptyMessage: root.query !== "" ? "Keine passenden Nachrichten gefunden." : "Keine Nachrichten warten auf Freigabe."
        columns: [
            { title: "Patient", weight: 2 },
            { title: "Art", weight: 1 },
            { title: "Betreff", weight: 2 },
            { title: "Termine", weight: 1, minScreenWidth: 900 },
            { title: "Bereit seit", weight: 1, minScreenWidth: 700 }
        ]
        cellsOf: row => [
            { weight: 2, text: row.patientName, maxLines: 1 },
            { weight: 1, text: row.kind, maxLines: 1 },
            { weight: 2, text: row.subject || "\u200b" },
            { weight: 1, minScreenWidth: 900, text: row.appointments || "\u200b", maxLines: 1 },
            { weight: 1, minScreenWidth: 700, text: row.created, maxLines: 1 }
        ]
    }
}
