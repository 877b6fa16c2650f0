import QtQuick
import Halvex

// The master-data tab: the practice's details (not built yet) and, at its end, the team meetings with
// their writes.
Flickable {
    id: root
    objectName: "officeMasterDataTab"

    property OfficeViewModel viewModel: null

    contentHeight: body.height + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: body
        width: root.width
        spacing: 0
        OfficeTabPlaceholder {
            width: parent.width
            title: "Stammdaten"
            issue: 130
        }
        MeetingsSection {
            x: 16
            width: parent.width - 32
            meetings: root.viewModel ? root.viewModel.meetings : []
            accentColor: ThemeHelpers.primaryContainer
            createAction: (title, weekday, start, end) => root.viewModel.saveMeeting(title, weekday, start, end)
            updateAction: meeting => root.viewModel.updateMeeting(meeting)
            deleteAction: meeting => root.viewModel.deleteMeeting(meeting.id)
        }
    }
}
