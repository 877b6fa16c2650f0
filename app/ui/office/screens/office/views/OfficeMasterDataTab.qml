import QtQuick
import Halvex

// The master-data tab: the practice's details, read-only (whoever holds the practice-settings right
// opens the edit screen from them or from "Bearbeiten"), and at their end the team meetings.
Item {
    id: root
    objectName: "officeMasterDataTab"

    property OfficeViewModel viewModel: null
    property int revision: 0
    readonly property var state: revision >= 0 && viewModel ? viewModel.state : ({})
    readonly property bool canEdit: !!viewModel && viewModel.canEditDetails

    // The details end above the floating button: nothing of them lies under it, also before they
    // are scrolled.
    Flickable {
        id: flick
        width: parent.width
        height: Math.max(0, parent.height - (editButton.visible ? editButton.height + 24 + 8 : 0))
        contentHeight: details.height + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        OfficeDetailsSection {
            id: details
            x: 16
            y: 16
            width: flick.width - 32
            form: root.viewModel ? root.viewModel.details : null
            picture: root.state.picture || ({})
            openAction: root.canEdit ? (field => root.viewModel.openDetails(field)) : null
            pickImageAction: root.canEdit ? (() => root.viewModel.pickPicture(false)) : null
            pickLogoAction: root.canEdit ? (() => root.viewModel.pickPicture(true)) : null
            bank: root.state.bank || ({})
            bankConnecting: !!root.state.bankConnecting
            connectBankAction: root.canEdit ? (() => root.viewModel.connectBank()) : null
            disconnectBankAction: root.canEdit ? (() => root.viewModel.disconnectBank()) : null
            emailDomain: root.state.emailDomain || ({})
            emailDomainConnecting: !!root.state.emailDomainConnecting
            connectDomainAction: root.canEdit ? (() => root.viewModel.connectDomain()) : null
            showDomainRecordsAction: root.canEdit ? (() => root.viewModel.showDomainRecords()) : null
            disconnectDomainAction: root.canEdit ? (() => root.viewModel.disconnectDomain()) : null

            MeetingsSection {
                meetings: root.viewModel ? root.viewModel.meetings : []
                accentColor: ThemeHelpers.primaryContainer
                createAction: (title, weekday, start, end) => root.viewModel.saveMeeting(title, weekday, start, end)
                updateAction: (meeting, opened) => root.viewModel.updateMeeting(meeting, opened)
                deleteAction: meeting => root.viewModel.deleteMeeting(meeting.id)
            }
        }
    }

    // Filled, in the colours of the practice's other floating buttons, so that it reads over the
    // details it floats on.
    ButtonPrimary {
        id: editButton
        objectName: "officeEditButton"
        visible: root.canEdit
        anchors { right: parent.right; bottom: parent.bottom; margins: 24 }
        label: "Bearbeiten"
        icon: FormIcons.Edit
        backgroundColor: ThemeHelpers.primaryContainer
        foregroundColor: ThemeHelpers.onPrimaryContainer
        pressAction: () => root.viewModel.openDetails("")
    }
}
