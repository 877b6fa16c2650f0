import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The profile tab: who works on the device and in which role, the person's own actions, the
// prescription question, feedback, publisher, legal pages, the developer section (administrators
// only) and the version. Sign-out runs the session's logout. There is no rating entry: a desktop
// has no in-app store review.
ProfileFrame {
    id: page
    objectName: "profileScreen"
    property string routeName: "ProfileRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property ProfileViewModel viewModel: ProfileViewModel {}
    readonly property var s: viewModel ? viewModel.state : ({})

    signal logoutRequested()
    onLogoutRequested: Session.logout()

    Connections {
        target: page.viewModel
        function onLogoutRequested() { page.logoutRequested() }
    }
    Component.onCompleted: if (viewModel) viewModel.attachContext(page)
    onViewModelChanged: if (viewModel) viewModel.attachContext(page)
    Component.onDestruction: if (viewModel) viewModel.dispose()

    Column {
        id: content
        x: 16
        width: page.contentWidth - 32
        spacing: 0

        Item { width: 1; height: 32 }
        Section {
            objectName: "signedInSection"
            width: parent.width
            title: "Angemeldet"
            subtitle: page.s.activeTitle || ""
            icon: 0xE853
            Column {
                x: 16
                width: parent.width - 32
                spacing: 0
                Item { width: 1; height: 8 }
                Flow {
                    objectName: "profileButtons"
                    width: parent.width
                    spacing: 12
                    ButtonOutlined {
                        objectName: "pinButton"
                        visible: !!page.s.showsPinButton
                        label: page.s.pinButtonLabel || ""
                        pressAction: page.s.busy ? null : () => page.viewModel.setOwnPin()
                    }
                    ButtonOutlined {
                        objectName: "passwordButton"
                        visible: !!page.s.canChangePassword
                        label: "Passwort ändern"
                        pressAction: () => Navigation.pushRoute(page, "SetPasswordRoute")
                    }
                    ButtonOutlined {
                        objectName: "resyncButton"
                        visible: !!page.s.canForceResync
                        label: "Daten neu laden"
                        pressAction: page.s.busy ? null : () => page.viewModel.confirmForceResync()
                    }
                    ButtonOutlined {
                        objectName: "logoutButton"
                        visible: !!page.s.canLogout
                        label: "Ausloggen"
                        pressAction: () => page.viewModel.logout()
                    }
                    ButtonOutlined {
                        objectName: "deleteAccountButton"
                        visible: !!page.s.canDeleteAccount
                        label: "Konto löschen"
                        pressAction: page.s.busy ? null : () => page.viewModel.deleteAccount()
                    }
                }
                Item { visible: !!page.s.canChooseActivePrescriptionConfirm; width: 1; height: 16 }
                Item {
                    visible: !!page.s.canChooseActivePrescriptionConfirm
                    width: parent.width
                    height: askLabel.implicitHeight + askHint.implicitHeight + 8
                    TextTitleSmall {
                        id: askLabel
                        width: parent.width - askSwitch.width - 8
                        wrapMode: Text.WordWrap
                        text: "Vor dem aktiven Rezept nachfragen"
                        color: ThemeHelpers.onPrimary
                    }
                    Switch {
                        id: askSwitch
                        objectName: "askBeforeActivePrescription"
                        anchors.right: parent.right
                        checked: !!page.s.asksBeforeActivePrescription
                        onToggled: page.viewModel.setAskBeforeActivePrescription(checked)
                    }
                    TextBodySmall {
                        id: askHint
                        anchors.top: askLabel.bottom
                        anchors.topMargin: 4
                        width: parent.width - askSwitch.width - 8
                        wrapMode: Text.WordWrap
                        text: "Zeigt beim Antippen einer freien Zeit im Kalender, welchem Rezept der Termin zugeordnet wird."
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.75)
                    }
                }
                Item { visible: !!page.s.needsPinSetup; width: 1; height: 16 }
                StatusPill {
                    objectName: "pinPill"
                    visible: !!page.s.needsPinSetup
                    label: "Bitte einen PIN vergeben"
                    color: "#C34A36"
                }
                Item { width: 1; height: 16 }
            }
        }
        Item { width: 1; height: 16 }
        AppFeedback { width: parent.width }
        Item { width: 1; height: 16 }
        Publisher { width: parent.width }
        Item { width: 1; height: 16 }
        ClickableListItem {
            objectName: "privacyEntry"
            width: parent.width
            itemTitle: "Privatsphäre"
            tapAction: () => Navigation.navigate(page, "PrivacyRoute")
        }
        Item { width: 1; height: 16 }
        ClickableListItem {
            objectName: "termsEntry"
            width: parent.width
            itemTitle: "Nutzungsbedingungen"
            tapAction: () => Navigation.navigate(page, "TermsRoute")
        }
        Item { width: 1; height: 16 }
        ClickableListItem {
            objectName: "licensesEntry"
            width: parent.width
            itemTitle: "Lizenzen"
            tapAction: () => Navigation.navigate(page, "LicensesRoute")
        }
        Item { visible: !!page.s.showsDebug; width: 1; height: 16 }
        Section {
            objectName: "debugSection"
            visible: !!page.s.showsDebug
            width: parent.width
            title: "Debug"
            subtitle: "Entwicklung"
            icon: 0xE868
            Column {
                x: 16
                width: parent.width - 32
                spacing: 8
                ButtonOutlined {
                    objectName: "styleGuideButton"
                    label: "Style Guide"
                    pressAction: () => Navigation.navigate(page, "StyleGuideRoute")
                }
                ButtonOutlined {
                    objectName: "resetOnboardingButton"
                    label: "Onboarding zurücksetzen"
                    pressAction: () => page.viewModel.resetOnboarding()
                }
                Item { width: 1; height: 8 }
            }
        }
        Item { width: 1; height: 8 }
        Version { width: parent.width }
        Item { width: 1; height: 8 }
    }
    contentHeight: content.implicitHeight
}
