import QtQuick
import Halvex

// "E-Mail": the sent mails, one statistics mailing a row; searchable, sortable by patient, send time
// and status. A single mail that needs action opens the correction dialog.
Item {
    id: root
    objectName: "sentEmailsTab"
    property CommunicationViewModel viewModel: null
    property int revision: 0
    readonly property var rows: revision >= 0 && viewModel ? viewModel.sentEmailRows() : []
    readonly property string query: viewModel ? viewModel.emailSearch.text.trim() : ""
    readonly property bool loading: revision >= 0 && viewModel ? viewModel.state.isLoading : true

    // The correction dialog of a row's mail: resend and ignore are the view model's.
    function openCorrection(mailId) {
        const vm = viewModel
        const mail = vm ? vm.correctionOf(mailId) : ({})
        if (!mail.id) return null
        return DialogHost.showDialog("EmailCorrectionDialog", {
            statusLabel: mail.statusLabel,
            subject: mail.subject,
            address: mail.address,
            resendAction: address => vm.retryMail(mailId, address),
            ignoreAction: () => vm.ignoreMail(mailId)
        })
    }

    Component {
        id: patientCell
        Item {
            // The cell's data holds its row (the loader's parent is the cell).
            readonly property var row: parent && parent.parent && parent.parent.cellData ? parent.parent.cellData.row || ({}) : ({})
            implicitHeight: 32
            PatientOrErrorAvatar {
                id: avatar
                anchors.verticalCenter: parent.verticalCenter
                label: parent.row.avatarLabel || ""
                imageUrl: parent.row.imageUrl || ""
            }
            TextBodyMedium {
                x: avatar.width + 10
                width: Math.max(0, parent.width - x)
                anchors.verticalCenter: parent.verticalCenter
                text: parent.row.title || ""
                maxLines: 1
                color: ThemeHelpers.onPrimary
            }
        }
    }
    Component {
        id: statusCell
        Item {
            // The cell's data holds its row (the loader's parent is the cell).
            readonly property var row: parent && parent.parent && parent.parent.cellData ? parent.parent.cellData.row || ({}) : ({})
            implicitHeight: Math.max(20, pill.height)
            StatusPill {
                id: pill
                objectName: "sentEmailStatusPill"
                anchors.verticalCenter: parent.verticalCenter
                label: parent.row.statusLabel || ""
                color: parent.row.statusColor || "grey"
                tooltip: parent.row.statusTooltip || ""
            }
        }
    }

    FieldOutlinedSearch {
        id: search
        objectName: "sentEmailSearch"
        x: 16
        y: 16
        width: root.width - 32
        controller: root.viewModel ? root.viewModel.emailSearch : null
    }
    CommunicationTableCard {
        id: table
        x: 16
        y: search.y + search.height + 16
        width: root.width - 32
        height: Math.max(0, root.height - y)
        listName: "sentEmailList"
        rows: root.rows
        loading: root.loading
        emptyMessage: root.query !== "" ? "Keine passenden E-Mails gefunden." : "Noch keine versendeten E-Mails vorhanden."
        columns: [
            { title: "Patient", weight: 1.5, sortable: true, onSort: asc => root.viewModel.sortSentEmails("patient", asc) },
            { title: "E-Mail", weight: 2, minScreenWidth: 700 },
            { title: "Betreff", weight: 1.5 },
            { title: "Vorlage", weight: 1, minScreenWidth: 1200 },
            { title: "Versendet", weight: 1, minScreenWidth: 900, sortable: true, onSort: asc => root.viewModel.sortSentEmails("sentAt", asc) },
            { title: "Status", weight: 1, sortable: true, onSort: asc => root.viewModel.sortSentEmails("status", asc) }
        ]
        cellsOf: row => [
            { weight: 1.5, child: patientCell, row: row },
            { weight: 2, minScreenWidth: 700, text: row.email || "\u200b", maxLines: 1 },
            { weight: 1.5, text: row.subject || "\u200b" },
            { weight: 1, minScreenWidth: 1200, text: row.template || "\u200b", maxLines: 1 },
            { weight: 1, minScreenWidth: 900, text: row.sent, maxLines: 1 },
            { weight: 1, child: statusCell, row: row }
        ]
        // Other rows open the sent-mail detail, which is not built yet.
        tapActionOf: row => row.opensCorrection ? function() { root.openCorrection(row.id) } : null
    }
}
