import QtQuick
import Halvex

// The page of one therapist, or the form that creates one: title, breadcrumb, the header with picture
// and role pills, the tabs by the selected roles with their badges, the bottom bar by tab and state,
// Esc and the discard question. A new therapist shows the master data and the roles below the top; once
// saved the page turns into the full page.
StackedDetailScreen {
    id: screen
    objectName: "therapistDetailScreen"
    property string routeName: "TherapistDetailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures open it themselves.
    property TherapistDetailPage model: TherapistDetailPage {}
    readonly property var pageValues: model.page
    readonly property TherapistDetailViewModel vm: model.viewModel
    readonly property var tabItems: pageValues.tabs || []
    readonly property var primary: pageValues.primary || ({})
    readonly property var cancel: pageValues.cancel || ({})
    // The master data while they are built: their validate() guards the save.
    property Item mainData: null
    // The absences tab once built: a new absence turns its list to the entry's year.
    property Item absenceList: null
    // The body of the "Arbeitszeiten" tab above the calendar feed: the working-hours section, or the shift
    // roster's in roster mode. Its view can reach the page through `screen` (viewModel, pageValues).
    property Component workingTimeSection: workingTimeDefault

    viewModel: vm
    Component.onCompleted: {
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
        Qt.callLater(() => model.firstFrameDrawn())
    }
    Component.onDestruction: model.dispose()

    function escapeHandled() { return model.escapePressed() }
    Connections {
        target: screen.model
        function onDiscardRequested() { screen.askDiscard() }
    }
    function askDiscard() {
        DialogHost.showDialog("DialogDiscardChanges", { discardAction: () => screen.model.confirmDiscard() })
    }

    function run(action) {
        if (action === "save") {
            if (screen.pageValues.saving) return
            if (!screen.mainData || !screen.mainData.validate()) return
        }
        if (action === "absence") return openAbsenceDialog()
        if (action === "cancel") return model.cancelPressed()
        model.trigger(action)
    }
    function actionOf(entry) {
        if (!entry || !entry.action || (entry.action === "save" && screen.pageValues.saving)) return null
        return () => screen.run(entry.action)
    }

    // A new absence (a request for a person without the right to manage absences).
    function openAbsenceDialog() {
        return DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/AbsenceDialog.qml", {
            title: screen.pageValues.requestOnly ? "Abwesenheit beantragen" : "Abwesenheit erstellen",
            hasInitialRange: false,
            surfaceColor: ThemeHelpers.primaryColor,
            accentColor: ThemeHelpers.secondaryColor,
            submitAction: (start, end, reason) => {
                // The list turns to the year of the new entry.
                if (screen.absenceList && screen.absenceList.shown === true) screen.absenceList.selectedYear = start.getFullYear()
                if (screen.vm) screen.vm.addAbsence(start, end, reason)
            }
        })
    }
    // The camera: the dialog closes with the picture's bytes before the upload starts.
    function openAvatarCamera() {
        return DialogHost.showDialog("image/AvatarCameraDialog", {}).then(bytes => {
            if (bytes && screen.vm) screen.vm.uploadPicture(bytes)
        })
    }
    function openAvatarGenerator() {
        const dialog = generatorComponent.createObject(Window.contentItem || screen, {
            accentColor: TherapistPalette.generatorColorText(ThemeHelpers.secondaryColor),
            backgroundColor: ThemeHelpers.primaryColor,
            buttonColor: ThemeHelpers.secondaryColor,
            onTakenOver: bytes => { if (screen.vm) screen.vm.uploadPicture(bytes) }
        })
        dialog.closed.connect(() => dialog.destroy())
        dialog.open()
        return dialog
    }
    Component { id: generatorComponent; AvatarGeneratorDialog {} }
    function openColorPicker() {
        const c = screen.pageValues.color || {}
        return DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/therapists/detail/views/PredefinedColorPickerDialog.qml", {
            currentColor: c.current || "transparent",
            therapistName: c.formattedName || "",
            chosenAction: index => { if (screen.vm) screen.vm.setColorIndex(index) }
        })
    }
    // After a deletion the page closes.
    function deleted() { screen.popPage() }

    Component {
        id: workingTimeDefault
        WorkingTimeSection { viewModel: screen.vm }
    }

    detailBuilder: Component {
        DetailScreen {
            id: detail
            readonly property bool stored: !!screen.pageValues.hasTherapist
            heroTag: screen.pageValues.heroTag || "therapist_null"
            title: screen.pageValues.title || ""
            breadcrumbId: screen.pageValues.breadcrumbId || ""
            breadcrumbLabel: screen.pageValues.breadcrumbLabel || ""
            scrollable: !stored
            rawBody: stored
            backgroundImage: screen.pageValues.backgroundImage || ""
            tabBackgroundImage: screen.pageValues.backgroundImage || ""
            tabBackgroundTint: ThemeHelpers.primaryColor
            tabControllerKey: screen.pageValues.heroTag
            initialTabIndex: screen.pageValues.activeTab || 0
            titleWidget: stored ? headerComponent : null
            tabs: screen.tabItems
            tabViews: screen.tabItems.map(t => t.id === "stammdaten" ? masterComponent
                                              : t.id === "arbeitszeiten" ? workingTimeComponent
                                              : t.id === "abwesenheiten" ? absencesComponent
                                              : t.id === "behandlungen" ? treatmentsComponent : heilpraktikerComponent)
            body: stored ? null : createComponent
            onTabChanged: index => screen.model.setActiveTab(index)

            action1Label: screen.cancel.label || ""
            action1Icon: screen.cancel.icon || 0
            action1: screen.actionOf(screen.cancel)
            primaryActionLabel: screen.primary.label || ""
            primaryActionIcon: screen.primary.icon || 0
            primaryAction: screen.actionOf(screen.primary)

            Component {
                id: headerComponent
                TherapistHeader {
                    width: detail.tabsInToolbar && detail.titleMaxWidth > 0 ? Math.min(implicitWidth, detail.titleMaxWidth)
                                                                            : implicitWidth
                    header: screen.pageValues.header || ({})
                    takePhotoAction: screen.pageValues.canEditImage ? (() => screen.openAvatarCamera()) : null
                    uploadAction: screen.pageValues.canEditImage ? (() => screen.vm.pickPicture()) : null
                    deleteAction: screen.pageValues.canEditImage ? (() => screen.vm.removePicture()) : null
                    generateAction: screen.pageValues.canEditImage ? (() => screen.openAvatarGenerator()) : null
                }
            }
            Component {
                id: masterComponent
                Flickable {
                    id: masterScroll
                    objectName: "stammdatenScroll"
                    contentWidth: width
                    contentHeight: masterTab.height + 16 + 80
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    TherapistMasterDataTab {
                        id: masterTab
                        x: 16
                        y: 16
                        width: masterScroll.width - 32
                        host: screen
                        Component.onCompleted: screen.mainData = masterTab
                    }
                }
            }
            Component {
                id: workingTimeComponent
                Flickable {
                    id: workingScroll
                    objectName: "arbeitszeitenScroll"
                    contentWidth: width
                    contentHeight: workingColumn.height + 16 + 80
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Column {
                        id: workingColumn
                        x: 16
                        y: 16
                        width: workingScroll.width - 32
                        spacing: 16
                        Loader {
                            objectName: "workingTimeSection"
                            width: parent.width
                            sourceComponent: screen.workingTimeSection
                            onLoaded: item.width = Qt.binding(() => width)
                        }
                        CalendarFeedSection {
                            objectName: "calendarFeedSection"
                            width: parent.width
                            visible: !!screen.pageValues.showFeed
                            url: screen.pageValues.feedUrl || ""
                            createAction: () => screen.vm.createFeedLink()
                            copyAction: () => screen.model.copyFeedLink()
                            disableAction: () => screen.vm.disableFeed()
                        }
                    }
                }
            }
            Component {
                id: absencesComponent
                Flickable {
                    id: absenceScroll
                    objectName: "abwesenheitenScroll"
                    contentWidth: width
                    contentHeight: (absences.visible ? absences.height : 0) + 16 + 80
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    AbsenceSection {
                        id: absences
                        x: 16
                        y: 16
                        width: absenceScroll.width - 32
                        visible: !!screen.pageValues.canSeePersonal
                        model: screen.model
                        canAdd: !!screen.pageValues.canManage
                        requestOnly: !!screen.pageValues.requestOnly
                        canApprove: !!screen.pageValues.canModerate
                        Component.onCompleted: screen.absenceList = absences
                    }
                }
            }
            Component {
                id: treatmentsComponent
                Flickable {
                    id: treatmentScroll
                    objectName: "behandlungenScroll"
                    contentWidth: width
                    contentHeight: treatmentColumn.height + 80
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Column {
                        id: treatmentColumn
                        x: 16
                        width: treatmentScroll.width - 32
                        readonly property bool active: !!screen.pageValues.canManage && !!screen.pageValues.assignmentEditMode
                        TreatmentSection {
                            objectName: "physioTreatments"
                            width: parent.width
                            visible: !!(screen.pageValues.physio && screen.pageValues.physio.shown)
                            title: "Physiotherapeutische Behandlungen"
                            emptyText: "Es wurden noch keine Behandlungen erstellt"
                            rows: screen.pageValues.physio ? screen.pageValues.physio.rows : []
                            active: treatmentColumn.active
                            toggleAction: (id, on) => screen.vm.setTreatment(id, on)
                        }
                        TreatmentSection {
                            objectName: "sportTreatments"
                            width: parent.width
                            visible: !!(screen.pageValues.sport && screen.pageValues.sport.shown)
                            title: "Sporttherapie-Behandlungen"
                            emptyText: "Es wurden noch keine Sporttherapie-Behandlungen erstellt"
                            rows: screen.pageValues.sport ? screen.pageValues.sport.rows : []
                            active: treatmentColumn.active
                            toggleAction: (id, on) => screen.vm.setTreatment(id, on)
                        }
                    }
                }
            }
            Component {
                id: heilpraktikerComponent
                Flickable {
                    id: blockScroll
                    objectName: "heilpraktikerScroll"
                    contentWidth: width
                    contentHeight: blocks.height + 80
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    TherapistServiceBlocksSection {
                        id: blocks
                        x: 16
                        width: blockScroll.width - 32
                        blocks: screen.pageValues.serviceBlocks || []
                        active: !!screen.pageValues.assignmentEditMode
                        toggleAction: (id, on) => screen.vm.setServiceBlock(id, on)
                    }
                }
            }
            Component {
                id: createComponent
                Column {
                    objectName: "createForm"
                    width: parent ? parent.width : 0
                    spacing: 16
                    TherapistMainData {
                        id: createMain
                        width: parent.width
                        host: screen
                        Component.onCompleted: screen.mainData = createMain
                    }
                    TherapistRolesSection {
                        width: parent.width
                        roles: screen.pageValues.roles || []
                        editMode: !!screen.pageValues.editMode
                        mayEdit: true
                        toggleAction: (role, on) => screen.vm.setRole(role, on)
                    }
                }
            }
        }
    }
}
