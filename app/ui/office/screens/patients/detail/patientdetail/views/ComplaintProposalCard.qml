import QtQuick
import Halvex

// The complaints one questionnaire proposed, each to take over or reject; empty once all are decided.
Column {
    id: root
    property ProposalReviewModel review: null
    // {key, items: [{position, title, details}]}
    property var card: ({})
    property color textColor: ThemeHelpers.onPrimary
    readonly property var items: card.items || []

    visible: items.length > 0
    spacing: 4

    ThemedText {
        width: parent.width
        textStyle: ThemeHelpers.bodySmall
        text: "Neue Beschwerden aus der Anamnese"
        color: Qt.rgba(0, 0, 0, 140 / 255)
    }
    Repeater {
        model: root.items
        delegate: ProposalComplaintItem {
            required property var modelData
            objectName: "complaintItem_" + modelData.position
            width: root.width
            title: modelData.title
            details: modelData.details
            textColor: root.textColor
            acceptAction: () => root.review.decideComplaintItem(root.card.key, modelData.position, true)
            rejectAction: () => root.review.decideComplaintItem(root.card.key, modelData.position, false)
        }
    }
}
