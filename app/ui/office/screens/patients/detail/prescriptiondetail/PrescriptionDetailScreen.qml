import QtQuick
import Halvex

// The page of one prescription, or of a new one: title, breadcrumb, the patient header with the status
// pill, the action bar the page rules give, the three tabs with their badges, Esc and the
// discard-changes dialog. The overview is PrescriptionDetailContent; reports and notes have their tabs.
StackedDetailScreen {
    id: screen
    objectName: "prescriptionDetailScreen"
    property string routeName: "PrescriptionDetailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures fill it themselves.
    property PrescriptionDetailPage model: PrescriptionDetailPage {}
    readonly property var pageValues: model.page
    readonly property var actions: pageValues.actions || []
    property bool discardDialogOpen: false
    // The overview's content while its tab is built (its validate() guards the save).
    property Item overviewContent: null

    viewModel: model.viewModel
    buildReady: model.opened
    Component.onCompleted: if (!readyAhead) openRoute()
    // Opens the route's prescription (a page made ahead once it is shown).
    function openRoute() {
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
        if (readyAhead) forceActiveFocus()
    }
    Component.onDestruction: model.dispose()

    function escapeHandled() { return model.escapePressed() }

    // The scanner dialog (not closed by a tap beside it); the captured image is read, filled in and saved.
    function openScanner() {
        model.beginScan()
        DialogHost.showDialog("capture/PrescriptionScanner",
                              { captureAction: bytes => screen.model.processScannedImage(bytes) }, false)
    }
    Connections {
        target: screen.model
        function onScanRequested() { screen.openScanner() }
    }

    function runAction(entry) {
        if (!entry) return
        if (entry.action === "save") {
            if (screen.overviewContent && !screen.overviewContent.validate()) return
        }
        model.trigger(entry.action)
    }
    function actionOf(index) {
        const entry = screen.actions[index]
        if (!entry || !entry.enabled) return null
        return () => screen.runAction(entry)
    }

    // The discard dialog once per warning; any close clears the warning.
    Connections {
        target: screen.model
        function onChanged() { Qt.callLater(screen.checkDiscardDialog) }
    }
    function checkDiscardDialog() {
        if (!model.editWarning || discardDialogOpen) return
        discardDialogOpen = true
        Qt.callLater(() => {
            DialogHost.showDialog("DialogDiscardChanges", { discardAction: () => screen.model.confirmDiscard() })
                .then(() => {
                    screen.discardDialogOpen = false
                    screen.model.clearDiscardWarning()
                })
        })
    }

    detailBuilder: Component {
        DetailScreen {
            id: detail
            heroTag: screen.pageValues.heroTag || ""
            title: screen.pageValues.title || ""
            breadcrumbId: screen.pageValues.breadcrumbId || ""
            live: !screen.readyAhead || screen.model.opened
            // What waits for the first frame runs once it is drawn, after the shown tab was built.
            onFrameDrawnChanged: if (frameDrawn) Qt.callLater(() => { if (screen && screen.model) screen.model.firstFrameDrawn() })
            scrollable: false
            showScrollToBottom: false
            backgroundImage: "assets/images/background/prescription.webp"
            tabBackgroundImage: "assets/images/background/prescription.webp"
            tabBackgroundTint: ThemeHelpers.primaryColor
            titleWidget: Component {
                PatientHeader {
                    patient: screen.pageValues.patient || null
                    title: screen.pageValues.headerTitle || ""
                    therapists: screen.pageValues.therapists || []
                    hideTherapists: !!screen.pageValues.hideTherapists
                    insuranceLabel: screen.pageValues.insuranceLabel || ""
                    avatarAction: () => screen.model.openPatient()
                    therapistAction: id => screen.model.openTherapist(id)
                    trailing: screen.pageValues.pill ? pillComponent : null
                }
            }
            tabs: [
                { label: "Übersicht", icon: 0xE873,
                  badge: screen.pageValues.overviewBadge > 0 ? { tone: MainNavBadgeTone.Error, count: screen.pageValues.overviewBadge } : null },
                { label: "Berichte", icon: 0xE26C,
                  badge: screen.pageValues.reportsBadge > 0 ? { tone: MainNavBadgeTone.Error, count: screen.pageValues.reportsBadge } : null },
                { label: "Notizen", icon: 0xF1FC }
            ]
            tabViews: [overviewComponent, reportsComponent, notesComponent]
            tabsOnDemand: true
            onTabChanged: index => screen.model.setActiveTab(index)

            action1Label: screen.actions[0] ? screen.actions[0].label : ""
            action1Icon: screen.actions[0] ? screen.actions[0].icon : 0
            action1: screen.actionOf(0)
            action2Label: screen.actions[1] ? screen.actions[1].label : ""
            action2Icon: screen.actions[1] ? screen.actions[1].icon : 0
            action2: screen.actionOf(1)
            action3Label: screen.actions[2] ? screen.actions[2].label : ""
            action3Icon: screen.actions[2] ? screen.actions[2].icon : 0
            action3: screen.actionOf(2)
            action4Label: screen.actions[3] ? screen.actions[3].label : ""
            action4Icon: screen.actions[3] ? screen.actions[3].icon : 0
            action4: screen.actionOf(3)
            primaryActionLabel: screen.actions[4] ? screen.actions[4].label : ""
            primaryActionIcon: screen.actions[4] ? screen.actions[4].icon : 0
            primaryAction: screen.actionOf(4)

            Component {
                id: pillComponent
                StatusPill {
                    objectName: "prescriptionStatusPill"
                    readonly property var pill: screen.pageValues.pill
                    label: pill ? pill.label : ""
                    color: pill ? pill.color : "transparent"
                    icon: pill ? pill.icon : 0
                    tooltip: pill ? pill.tooltip : ""
                    MouseArea {
                        anchors.fill: parent
                        enabled: !!(parent.pill && parent.pill.opensInvoice)
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: screen.model.openInvoice()
                    }
                }
            }
            Component {
                id: overviewComponent
                Flickable {
                    id: overviewScroll
                    objectName: "overviewScroll"
                    readonly property alias content: content
                    contentWidth: width
                    contentHeight: content.height + 16 + 96
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    PrescriptionDetailContent {
                        id: content
                        x: 16
                        y: 16
                        width: overviewScroll.width - 32
                        model: screen.model
                        scanAction: () => screen.openScanner()
                        Component.onCompleted: screen.overviewContent = content
                    }
                }
            }
            Component {
                id: reportsComponent
                PrescriptionReportsTab { model: screen.model }
            }
            Component {
                id: notesComponent
                PrescriptionNotesTab { notes: screen.model.notes }
            }
        }
    }
}
