import QtQuick
import Halvex

// The root view of the application: owns the router (published as the one process-wide router) and
// stacks, from the outside in, the tablet wake lock, the key handling, the update and import
// overlays, the onboarding overlay, the app lock, the screenshot boundary and the sync overlay around
// the router's pages. The caption bar lies above all of them in the window.
FocusScope {
    id: app
    objectName: "movariApp"
    readonly property alias router: appRouter
    readonly property alias routerView: routerView
    readonly property alias screenCapture: screenCapture

    AppRouter {
        id: appRouter
    }
    SyncOverlayModel {
        id: syncOverlayModel
    }

    Component.onCompleted: {
        appRouter.start()
        reclaimFocus()
    }

    // When nothing holds the keyboard focus any more (a dialog or overlay that had it went away, or the
    // window has just been shown), the key handling takes it, so that the keys keep working.
    function reclaimFocus() {
        const w = app.Window.window
        if (!w || !app.visible) return
        const holder = w.activeFocusItem
        let idle = holder === null || holder === w.contentItem
        for (let p = app.parent; !idle && p; p = p.parent) idle = holder === p
        if (idle) keys.forceActiveFocus()
    }
    Connections {
        target: app.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(app.reclaimFocus) }
    }

    TabletWakelock {
        anchors.fill: parent

        // Handles the keys no focused control inside consumed; it holds the focus when nothing else does.
        FocusScope {
            id: keys
            objectName: "rootKeys"
            anchors.fill: parent
            focus: true

            Keys.onPressed: event => app.handleKey(event)

            ForceUpdateOverlay {
                id: updateOverlay
                anchors.fill: parent

                ImportModeOverlay {
                    id: importOverlay
                    anchors.fill: parent

                    OnboardingOverlay {
                        id: onboardingOverlay
                        anchors.fill: parent

                        AppLockOverlay {
                            anchors.fill: parent
                            onLogoutRequested: Session.logout()

                            // The picture source of screenshots.
                            Item {
                                id: screenCapture
                                objectName: "screenCapture"
                                anchors.fill: parent

                                SyncOverlay {
                                    anchors.fill: parent
                                    progressService: syncOverlayModel.progress

                                    RouterView {
                                        id: routerView
                                        anchors.fill: parent
                                        focus: true
                                        router: appRouter
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Whether an overlay covers the pages: the keys do not reach them then.
    readonly property bool covered: updateOverlay.blocking || importOverlay.blocking || onboardingOverlay.showing

    // Key-down events only: Escape closes the top dialog, else goes back one step when the root stack
    // can; F4 opens the calendar on today and F5 the patients, each once the unsaved-changes guard
    // allows leaving. In questionnaire mode F4 and F5 do nothing: the patient stays in the questionnaire.
    function handleKey(event) {
        event.accepted = false
        if (event.isAutoRepeat || covered) return
        if (QuestionnaireModeState.active && (event.key === Qt.Key_F4 || event.key === Qt.Key_F5)) {
            event.accepted = true
            return
        }
        if (event.key === Qt.Key_Escape) {
            if (DialogHost.escapeTop()) {
                event.accepted = true
            } else if (appRouter.canPop) {
                routerView.back()
                event.accepted = true
            }
        } else if (event.key === Qt.Key_F4) {
            event.accepted = true
            Navigation.whenLeavingAllowed(() => {
                appRouter.navigateTo("CalendarRoute")
                AppValues.requestCalendarToday()
            })
        } else if (event.key === Qt.Key_F5) {
            event.accepted = true
            Navigation.whenLeavingAllowed(() => appRouter.navigateTo("PatientsRoute"))
        }
    }
}
