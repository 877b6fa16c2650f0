import QtQuick
import Halvex

// The practice tab until its screen is built: the page that names the screen, the ways to the GKV
// master-data import and to the services catalogue, and the team meetings with their writes.
Rectangle {
    id: page
    objectName: "officePlaceholderPage"
    property string routeName: "OfficeRoute"
    property OfficeMeetingsViewModel viewModel: OfficeMeetingsViewModel {}

    color: ThemeHelpers.canvasColor

    Component.onCompleted: if (viewModel) viewModel.attachContext(page)
    onViewModelChanged: if (viewModel) viewModel.attachContext(page)
    Component.onDestruction: if (viewModel) viewModel.dispose()

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 64
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            x: Math.max(16, (parent.width - width) / 2)
            y: 32
            width: Math.min(page.width - 32, 720)
            spacing: 24
            Column {
                width: parent.width
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    codePoint: Icons.Info
                    size: 40
                }
                TextTitleLarge {
                    objectName: "placeholderTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: HelpChat.screenLabelForRoute(page.routeName)
                }
                TextBodyLarge {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Diese Ansicht ist noch in Arbeit."
                }
            }
            GkvImportSettingsEntry {
                anchors.horizontalCenter: parent.horizontalCenter
            }
            ButtonOutlined {
                objectName: "officeLeistungenButton"
                anchors.horizontalCenter: parent.horizontalCenter
                label: "Leistungen"
                icon: 0xE3F3
                pressAction: () => Navigation.navigate(page, "LeistungenRoute")
            }
            MeetingsSection {
                width: parent.width
                meetings: page.viewModel ? page.viewModel.state.meetings : []
                accentColor: ThemeHelpers.primaryContainer
                createAction: (title, weekday, start, end) => page.viewModel.saveMeeting(title, weekday, start, end)
                updateAction: meeting => page.viewModel.updateMeeting(meeting)
                deleteAction: meeting => page.viewModel.deleteMeeting(meeting.id)
            }
        }
    }
}
