import QtQuick
import Halvex

// The practice's invitations, each deletable, and the form that invites a person by e-mail with a
// role; a progress indicator stands in for the form while a request runs.
Section {
    id: root
    objectName: "invitationsSection"
    property OfficeTeamViewModel viewModel: null
    property int revision: 0
    property var rows: revision >= 0 && viewModel ? viewModel.invitationRows : []
    property bool inviting: revision >= 0 && !!viewModel && viewModel.inviting
    readonly property string inviteRole: revision >= 0 && viewModel ? viewModel.inviteRole : "receptionist"
    readonly property var roleLabels: ({ admin: "Admin", therapist: "Therapeut", receptionist: "Empfang" })

    padding: 16

    Column {
        width: parent ? parent.width : root.width
        spacing: 8

        TextEmptyList {
            objectName: "invitationsEmpty"
            color: ThemeHelpers.onPrimary
            visible: root.rows.length === 0
            width: parent.width
            message: "Noch keine Einladungen"
            icon: Icons.Mail
        }
        TableHeader {
            objectName: "invitationsHeader"
            visible: root.rows.length > 0
            width: parent.width
            columns: [{ title: "Einladungen", weight: 1 }, { title: "", width: 40 }]
        }
        Repeater {
            model: root.rows
            delegate: Column {
                id: invitationItem
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                objectName: "invitationRow_" + modelData.id
                Component {
                    id: emailCell
                    TextBodyMedium { objectName: "invitationEmail"; text: invitationItem.modelData.email; maxLines: 1 }
                }
                TableBodyRow {
                    width: parent.width
                    textColor: ThemeHelpers.onPrimary
                    cells: [
                        { weight: 1, child: emailCell },
                        { width: 40, deleteAction: true,
                          onAction: () => root.viewModel.deleteInvitationById(invitationItem.modelData.id) }
                    ]
                }
                TableRowDivider { visible: invitationItem.index < root.rows.length - 1 }
            }
        }
        Item {
            objectName: "invitingIndicator"
            visible: root.inviting
            width: parent.width
            height: 56
            ProgressRing { anchors.centerIn: parent; width: 32; height: 32 }
        }
        Row {
            id: form
            objectName: "inviteForm"
            visible: !root.inviting && !!root.viewModel
            spacing: 8
            width: parent.width
            // Vorname : Nachname : E-Mail : Rolle = 2 : 2 : 3 : 2 beside the button.
            readonly property real unit: Math.max(0, width - inviteButton.width - 4 * spacing) / 9
            FieldOutlinedText {
                objectName: "inviteFirstName"; width: form.unit * 2; hint: "Vorname"; prefixIcon: Icons.Person
                controller: root.viewModel ? root.viewModel.inviteFirstName : null
            }
            FieldOutlinedText {
                objectName: "inviteLastName"; width: form.unit * 2; hint: "Nachname"
                controller: root.viewModel ? root.viewModel.inviteLastName : null
            }
            FieldOutlinedText {
                objectName: "inviteEmail"; width: form.unit * 3; hint: "E-Mail"; prefixIcon: Icons.Mail
                keyboardType: Qt.ImhEmailCharactersOnly
                controller: root.viewModel ? root.viewModel.inviteEmail : null
            }
            FieldDropDown {
                objectName: "inviteRole"
                width: form.unit * 2
                label: "Rolle"
                items: ["admin", "therapist", "receptionist"]
                value: root.inviteRole
                itemLabel: v => root.roleLabels[v] || ""
                changedAction: v => root.viewModel.updateInviteRole(v || "")
                onDark: true
            }
            ButtonSecondary {
                id: inviteButton
                objectName: "inviteButton"
                width: 120
                label: "Einladen"
                pressAction: () => root.viewModel.invite()
            }
        }
    }
}
