import QtQuick
import Halvex

// "Feedback": what patients answered to the satisfaction question, newest first; each row can be hidden.
Item {
    id: root
    objectName: "feedbackTab"
    property CommunicationViewModel viewModel: null
    property int revision: 0
    readonly property var rows: revision >= 0 && viewModel ? viewModel.reviewFeedback : []

    Component {
        id: hideCell
        Item {
            id: hideItem
            readonly property var row: parent && parent.parent && parent.parent.cellData ? parent.parent.cellData.row || ({}) : ({})
            implicitHeight: 40
            TooltipDefault {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                message: "Ausblenden"
                ButtonIcon {
                    objectName: "feedbackHide"
                    icon: 0xE8F5
                    color: ThemeHelpers.onPrimary
                    pressAction: () => root.viewModel.dismissFeedback(hideItem.row.id)
                }
            }
        }
    }

    CommunicationTableCard {
        x: 16
        y: 16
        width: root.width - 32
        height: Math.max(0, root.height - y)
        listName: "feedbackList"
        rows: root.rows
        loading: root.viewModel ? root.viewModel.isLoadingReviewFeedback : true
        headerWithoutRows: true
        emptyIcon: 0xE87F
        emptyMessage: "Noch kein Patienten-Feedback vorhanden. Rückmeldungen aus der Zufriedenheits-Frage in Rechnungs-E-Mails erscheinen hier."
        columns: [
            { title: "Datum", weight: 2 },
            { title: "Feedback", weight: 8 },
            { title: "", weight: 1 }
        ]
        cellsOf: row => [
            { weight: 2, text: row.date, maxLines: 1 },
            { weight: 8, text: row.message || "\u200b" },
            { weight: 1, child: hideCell, row: row }
        ]
    }
}
