import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The page of one patient, or of a new one: header, breadcrumb, the tabs with their badges, the bar
// with the actions of the visible tab, Esc and back with the discard-changes dialog. The master data
// are MasterDataTab; a new patient shows only that form in a card below the top.
StackedDetailScreen {
    id: screen
    objectName: "patientDetailScreen"
    property string routeName: "PatientDetailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property PatientDetailPage model: PatientDetailPage {}
    readonly property var pageValues: model.page
    readonly property bool portrait: Window.height > Window.width
    // The tab that decides the bar's actions (a pending request wins for that build).
    property int decidingTab: 0
    // Both follow every change of the page values.
    readonly property var actions: pageValues.stored !== undefined ? model.actions(decidingTab, portrait) : []
    readonly property var tabItems: pageValues.stored !== undefined ? model.tabs(portrait)
                                    : waiting ? model.tabsAhead(portrait) : []
    property bool discardDialogOpen: false
    // The master-data tab while it is built (its validate() guards the save).
    property Item masterData: null

    // Made ahead and not opened yet: the page of a stored patient without any values.
    readonly property bool waiting: readyAhead && !model.opened

    viewModel: model.viewModel
    buildReady: model.opened
    Component.onCompleted: if (!readyAhead) openRoute()
    // Opens the route's patient (a page made ahead once it is shown).
    function openRoute() {
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
        build()
        if (readyAhead) forceActiveFocus()
    }
    Component.onDestruction: model.dispose()

    // Each build: the pending tab request, then the discard-warning check after the frame.
    function build() {
        decidingTab = model.takeTabRequest(portrait)
        Qt.callLater(checkDiscardDialog)
    }
    Connections {
        target: screen.model
        function onChanged() { screen.build() }
    }
    onPortraitChanged: build()
    // Shown again when the pages above it went (the prescription page's way back to its patient).
    StackView.onActivated: build()

    function escapeHandled() { return model.escapePressed() }

    function handleBack() {
        if (model.backClosesAtOnce()) {
            screen.popPage()
            return
        }
        DialogHost.showDialog("DialogDiscardChanges", { discardAction: () => {
            screen.model.confirmDiscard()
            screen.popPage()
        } })
    }

    function runAction(entry) {
        if (!entry) return
        if (entry.action === "camera") return openCamera()
        if (entry.action === "videoCamera") return openVideoCamera()
        if (entry.action === "save") {
            if (screen.pageValues.isSaving) return
            if (!screen.masterData || !screen.masterData.validate()) return
        }
        model.trigger(entry.action)
    }
    function actionOf(index) {
        const entry = screen.actions[index]
        if (!entry || !entry.enabled) return null
        return () => screen.runAction(entry)
    }
    // A new patient photo of the media tab.
    function openCamera() {
        DialogHost.showDialog("image/AvatarCameraDialog", {}).then(bytes => {
            if (bytes) screen.model.uploadMediaPhoto(bytes)
        })
    }
    function openVideoCamera() {
        DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/VideoCameraDialog.qml", {})
    }
    function openAvatarCamera() {
        DialogHost.showDialog("image/AvatarCameraDialog", {}).then(bytes => {
            if (bytes) screen.model.uploadAvatar(bytes)
        })
    }

    // The discard dialog once per raised warning; however it closes, the warning is cleared.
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
            heroTag: screen.pageValues.heroTag || "patient_null"
            title: screen.pageValues.title || ""
            breadcrumbId: screen.pageValues.breadcrumbId || ""
            breadcrumbLabel: screen.pageValues.breadcrumbLabel || ""
            backAction: () => screen.handleBack()
            scrollable: !screen.pageValues.stored
            rawBody: true
            backgroundImage: screen.pageValues.backgroundImage || ""
            tabBackgroundImage: screen.pageValues.backgroundImage || ""
            tabBackgroundTint: ThemeHelpers.primaryColor
            tabControllerKey: screen.pageValues.tabKey
            initialTabIndex: screen.pageValues.initialTab || 0
            live: !screen.waiting
            // What waits for the first frame runs once it is drawn, after the shown tab was built.
            onFrameDrawnChanged: if (frameDrawn) Qt.callLater(() => { if (screen && screen.model) screen.model.firstFrameDrawn() })
            titleWidget: screen.pageValues.stored || screen.waiting ? headerComponent : null
            tabs: screen.tabItems
            tabsOnDemand: true
            tabViews: {
                const views = [masterComponent, prescriptionsComponent, reportsComponent, complaintsComponent, mediaComponent, messagesComponent]
                return views.slice(0, screen.tabItems.length)
            }
            body: screen.pageValues.stored || screen.waiting ? null : newPatientComponent
            onTabChanged: index => screen.model.setActiveTab(index)

            action1Label: screen.actions[1] ? screen.actions[1].label : ""
            action1Icon: screen.actions[1] ? screen.actions[1].icon : 0
            action1: screen.actionOf(1)
            action2Label: screen.actions[2] ? screen.actions[2].label : ""
            action2Icon: screen.actions[2] ? screen.actions[2].icon : 0
            action2: screen.actionOf(2)
            primaryActionLabel: screen.actions[0] ? screen.actions[0].label : ""
            primaryActionIcon: screen.actions[0] ? screen.actions[0].icon : 0
            primaryAction: screen.actionOf(0)

            Component {
                id: headerComponent
                PatientHeader {
                    width: detail.tabsInToolbar && detail.titleMaxWidth > 0 ? Math.min(implicitWidth, detail.titleMaxWidth)
                                                                            : implicitWidth
                    patient: screen.pageValues.patient || null
                    avatarImage: screen.pageValues.avatarImage || ""
                    therapists: screen.pageValues.therapists || []
                    hideTherapists: !!screen.pageValues.hideTherapists
                    insuranceLabel: screen.pageValues.insuranceLabel || ""
                    therapistAction: screen.pageValues.hasTherapist ? (id => screen.model.openTherapist()) : null
                    takePhotoAction: () => screen.openAvatarCamera()
                    uploadPhotoAction: () => screen.model.pickAvatar()
                    deletePhotoAction: () => screen.model.removeAvatar()
                }
            }
            Component {
                id: masterComponent
                Flickable {
                    id: masterScroll
                    objectName: "masterDataScroll"
                    contentWidth: width
                    contentHeight: tab.height + 16 + 96
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    MasterDataTab {
                        id: tab
                        x: 16
                        y: 16
                        width: masterScroll.width - 32
                        model: screen.model
                        Component.onCompleted: screen.masterData = tab
                    }
                }
            }
            Component {
                id: prescriptionsComponent
                PrescriptionsTab { model: screen.model }
            }
            Component {
                id: reportsComponent
                PrescriptionReportsTab { model: screen.model }
            }
            Component {
                id: mediaComponent
                PatientImagesTab { model: screen.model }
            }
            Component {
                id: messagesComponent
                MessagesTab { model: screen.model }
            }
            Component {
                id: emptyComponent
                Item {}
            }
            Component {
                id: complaintsComponent
                ComplaintsBodyMap { source: screen.model.viewModel }
            }
            Component {
                id: newPatientComponent
                Item {
                    width: parent ? parent.width : 0
                    height: card.y + card.height
                    SurfaceBox {
                        id: card
                        objectName: "newPatientCard"
                        y: 130
                        width: parent.width
                        height: newTab.height + 36 + 96
                        topLeftRadius: 44
                        topRightRadius: 44
                        color: ThemeHelpers.secondaryColor
                        MasterDataTab {
                            id: newTab
                            x: 16
                            y: 36
                            width: card.width - 32
                            model: screen.model
                            Component.onCompleted: screen.masterData = newTab
                        }
                    }
                }
            }
        }
    }
}
