import QtQuick
import Halvex

// "Praxis": one tabbed page with the tabs the acting person may see (by role, rights and the
// practice's room management), each tab's content by its key; "Stammdaten" counts the open setup steps
// and "Leistungen" the empty service categories. A change of the acting person rebuilds the tabs; a
// change of their number starts again on the first tab.
SystemUiOverlayThemed {
    id: screen
    objectName: "officeScreen"
    property string routeName: "OfficeRoute"
    property OfficeViewModel viewModel: OfficeViewModel {}
    property OfficeTeamViewModel teamViewModel: OfficeTeamViewModel {}

    // Counts the state changes and the changes of the acting person; the tabs read again on it.
    property int revision: 0
    readonly property var tabList: revision >= 0 && viewModel ? viewModel.tabs() : []
    readonly property var tabKeys: tabList.map(t => t.key)

    showBackgroundImage: true
    backgroundImage: "assets/images/background/therapist_male.webp"

    Connections {
        target: screen.viewModel
        function onStateChanged() { screen.revision++ }
        function onAccessChanged() { screen.revision++ }
    }
    Connections {
        target: screen.teamViewModel
        function onStateChanged() { screen.revision++ }
    }
    Component.onCompleted: {
        if (viewModel) viewModel.attachContext(screen)
        if (teamViewModel) teamViewModel.attachContext(screen)
    }
    onViewModelChanged: {
        if (viewModel) viewModel.attachContext(screen)
        revision++
    }
    onTeamViewModelChanged: {
        if (teamViewModel) teamViewModel.attachContext(screen)
        revision++
    }
    Component.onDestruction: {
        if (viewModel) viewModel.dispose()
        if (teamViewModel) teamViewModel.dispose()
    }

    function contentFor(key) {
        switch (key) {
        case "stammdaten": return masterDataTab
        case "raeume": return roomsTab
        case "berufsgenossenschaften": return insurersTab
        case "dokumente": return documentsTab
        case "leistungen": return leistungenTab
        case "einstellungen": return settingsTab
        case "benutzer": return teamTab
        case "historie": return historyTab
        default: return null
        }
    }

    TabBarBlurredLayout {
        id: layout
        objectName: "officeTabs"
        anchors.fill: parent
        tabs: screen.tabList
        tabViews: screen.tabKeys.map(key => screen.contentFor(key))
        backgroundImage: "assets/images/background/office.webp"
        helpScreenKey: "praxis"
        helpTabKeys: screen.tabKeys
        tabBarCornerRadius: 44
    }

    Component {
        id: masterDataTab
        OfficeMasterDataTab {
            viewModel: screen.viewModel
            revision: screen.revision
        }
    }
    Component {
        id: roomsTab
        RoomsScreen {}
    }
    Component {
        id: insurersTab
        AccidentInsurersScreen {}
    }
    Component {
        id: documentsTab
        PracticeFormsTabs {
            viewModel: screen.viewModel
            revision: screen.revision
            landscape: !(Window.height > Window.width)
        }
    }
    Component {
        id: leistungenTab
        LeistungenScreen {}
    }
    Component {
        id: settingsTab
        OfficeSettingsTab {
            viewModel: screen.viewModel
            revision: screen.revision
        }
    }
    Component {
        id: teamTab
        Flickable {
            id: teamPage
            objectName: "officeTab_benutzer"
            contentHeight: teamColumn.implicitHeight
            clip: true
            Column {
                id: teamColumn
                width: teamPage.width
                spacing: 16
                UsersSection {
                    width: parent.width
                    viewModel: screen.teamViewModel
                    revision: screen.revision
                }
                InvitationsSection {
                    width: parent.width
                    viewModel: screen.teamViewModel
                    revision: screen.revision
                }
                DevicesSection {
                    width: parent.width
                    viewModel: screen.teamViewModel
                    revision: screen.revision
                }
                RolePermissionsSection {
                    width: parent.width
                    viewModel: screen.teamViewModel
                    revision: screen.revision
                }
            }
        }
    }
    Component {
        id: historyTab
        HistorySection {
            objectName: "officeTab_historie"
        }
    }
}
