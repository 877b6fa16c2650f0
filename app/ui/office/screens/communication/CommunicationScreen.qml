import QtQuick
import Halvex

// "Nachrichten": held mails waiting for approval, the sent mails, the letters, the patients' feedback and,
// for whoever may change the practice's settings, the settings of patient mails. The tabs carry their
// badges; a pending help request for "nachrichten" picks its tab.
SystemUiOverlayThemed {
    id: screen
    objectName: "communicationScreen"
    property string routeName: "CommunicationRoute"
    property CommunicationViewModel viewModel: CommunicationViewModel {}

    // Counts the changes the tabs and lists read again on.
    property int revision: 0
    readonly property var tabList: revision >= 0 && viewModel ? viewModel.tabs() : []
    readonly property var tabKeys: tabList.map(t => t.key)

    Connections {
        target: screen.viewModel
        function onStateChanged() { screen.revision++ }
        function onAccessChanged() { screen.revision++ }
        function onMessagingEnabledChanged() { screen.revision++ }
        function onListsChanged() { screen.revision++ }
        function onReviewFeedbackChanged() { screen.revision++ }
    }
    Component.onCompleted: if (viewModel) viewModel.attachContext(screen)
    onViewModelChanged: {
        if (viewModel) viewModel.attachContext(screen)
        revision++
    }
    Component.onDestruction: if (viewModel) viewModel.dispose()

    function contentFor(key) {
        switch (key) {
        case "terminaenderungen": return heldTab
        case "email": return emailTab
        case "briefversand": return lettersTab
        case "feedback": return feedbackTab
        default: return settingsTab
        }
    }

    TabBarBlurredLayout {
        id: layout
        objectName: "communicationTabs"
        anchors.fill: parent
        tabs: screen.tabList
        tabViews: screen.tabKeys.map(key => screen.contentFor(key))
        backgroundImage: "assets/images/background/office.webp"
        helpScreenKey: "nachrichten"
        helpTabKeys: screen.tabKeys
        tabBarCornerRadius: 44
    }

    Component { id: heldTab; HeldMailsTab { viewModel: screen.viewModel; revision: screen.revision } }
    Component { id: emailTab; SentEmailsTab { viewModel: screen.viewModel; revision: screen.revision } }
    Component { id: lettersTab; LettersTab { viewModel: screen.viewModel; revision: screen.revision } }
    Component { id: feedbackTab; FeedbackTab { viewModel: screen.viewModel; revision: screen.revision } }
    Component { id: settingsTab; CommunicationSettingsTab { viewModel: screen.viewModel; revision: screen.revision } }
}
