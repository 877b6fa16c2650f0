import QtQuick
import Halvex

// The two texts patients sign, one card each; the edit action takes the kind.
Column {
    id: root
    objectName: "documentsSection"
    property var viewModel: null
    property int revision: 0
    // Null: read-only.
    property var editAction: null
    spacing: 16

    function cardOf(kind) { return revision >= 0 && viewModel ? viewModel.practiceTextCard(kind) : ({ title: "", subtitle: "" }) }

    DocumentCard {
        objectName: "documentCard_datenschutz"
        width: root.width
        card: root.cardOf("datenschutz")
        editAction: root.editAction ? () => root.editAction("datenschutz") : null
    }
    DocumentCard {
        objectName: "documentCard_einwilligung"
        width: root.width
        card: root.cardOf("einwilligung")
        editAction: root.editAction ? () => root.editAction("einwilligung") : null
    }
}
