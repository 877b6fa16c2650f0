import QtQuick
import Halvex

// The content of one appointment below the switcher: it makes and owns the page (with its view model)
// for its appointment and lays out the detail page: title, breadcrumb, the patient header with the
// status pill, the tabs present by their conditions with their badges, and the bottom bar of the
// active tab's kind. Arrow keys and the therapist-day arrows move to the day's neighbours.
StackedDetailScreen {
    id: content
    objectName: "appointmentDetailContent"
    // The AppointmentWithDetails shown.
    property var appointment: null
    // See AppointmentDetailSwitcher.prepare.
    property var prepare: null
    property AppointmentDetailPage model: AppointmentDetailPage {}
    readonly property var pageValues: model.page
    // Made ahead and not opened yet: the header and the usual first tabs, without any values.
    readonly property bool waiting: readyAhead && !model.opened
    readonly property var tabItems: pageValues.tabs
                                    || (waiting ? ["overview", "prescription", "reports"].map(kind => ({ kind: kind, label: "", icon: 0, badge: 0 }))
                                                : [])
    readonly property bool compact: (Window.width > 0 ? Window.width : width) < 900
    // The kind of the tab shown; the bar follows it, not its position.
    readonly property string activeKind: detailItem && tabItems[detailItem.selection.index]
                                         ? tabItems[detailItem.selection.index].kind : "overview"
    // The bar's key is part of the condition: a read whose value goes unused is dropped by the compiled
    // binding, and the actions would not follow a new bar.
    readonly property var actions: pageValues.barKey !== null && model.opened ? model.actions(activeKind, compact) : []
    readonly property DetailScreen detailItem: page
    // The page asks for a move to another appointment ({id, appointment}).
    signal navigated(var target, bool forward)

    viewModel: model.viewModel
    buildReady: model.opened
    Component.onCompleted: if (!readyAhead) open()
    function open() {
        if (typeof prepare === "function") prepare(model, appointment)
        else model.openAppointment(appointment)
        model.attach(content)
    }
    // Opens a content made ahead with its appointment.
    function openAppointment(target) {
        appointment = target
        open()
        forceActiveFocus()
    }
    Component.onDestruction: model.dispose()

    // Hands the move to the nearest switcher above; without one nothing happens.
    function navigate(target, forward) {
        if (!target) return
        navigated(target, forward)
        for (let p = content.parent; p; p = p.parent) {
            if (p.isAppointmentDetailSwitcher === true) {
                p.switchTo(target, forward)
                return
            }
        }
    }

    TherapistDayKeyNavigation {
        id: keys
        enabled: !!content.pageValues.therapistDay
        previous: enabled && content.pageValues.therapistDay.hasPrevious ? content.model.neighbour("dayPrevious") : null
        next: enabled && content.pageValues.therapistDay.hasNext ? content.model.neighbour("dayNext") : null
        navigateAction: (target, forward) => content.navigate(target, forward)
    }
    function keyHandled(event) { return keys.handle(event, Window.activeFocusItem) }

    function runAction(entry) { if (entry) model.trigger(entry.action) }
    function actionOf(index) {
        const entry = content.actions[index]
        if (!entry || !entry.enabled) return null
        return () => content.runAction(entry)
    }
    function labelOf(index) { return content.actions[index] ? content.actions[index].label : "" }
    function iconOf(index) { return content.actions[index] ? content.actions[index].icon : 0 }

    Connections {
        target: content.model
        function onOverviewRequested() {
            if (content.detailItem) content.detailItem.selection.select(0)
            content.model.setActiveTab(0)
        }
        function onCloseRequested() { content.popPage() }
        function onCaptureRequested(video) {
            if (video) {
                DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/VideoCameraDialog.qml", {})
                return
            }
            DialogHost.showDialog("image/AvatarCameraDialog", {}).then(bytes => {
                if (bytes) content.model.uploadCapturedImage(bytes)
            })
        }
    }

    detailBuilder: Component {
        DetailScreen {
            id: detail
            live: !content.waiting
            title: content.pageValues.title || ""
            breadcrumbId: content.pageValues.breadcrumbId || ""
            scrollable: false
            backgroundImage: content.pageValues.backgroundImage || ""
            tabBackgroundImage: content.pageValues.backgroundImage || ""
            tabBackgroundTint: content.pageValues.patientDeleted ? ThemeHelpers.error : ThemeHelpers.primaryColor
            barColor: content.pageValues.patientDeleted ? ThemeHelpers.error : "transparent"
            backgroundColor: content.pageValues.patientDeleted ? ThemeHelpers.error : ThemeHelpers.canvasColor
            tabControllerKey: content.pageValues.tabKey
            titleWidget: content.pageValues.headerReady || content.waiting ? headerComponent : null
            tabs: content.tabItems.map(t => ({
                label: t.label, icon: t.icon,
                badge: t.badge > 0 ? { tone: MainNavBadgeTone.Error, count: t.badge } : null
            }))
            tabViews: content.tabItems.map(t => tabComponents[t.kind])
            tabsOnDemand: true
            readonly property var tabComponents: ({
                overview: overviewComponent, prescription: prescriptionComponent, reports: reportsComponent,
                complaints: complaintsComponent, heilpraktiker: heilpraktikerComponent, media: mediaComponent
            })
            onTabChanged: index => content.model.setActiveTab(index)
            bottomLeading: content.pageValues.therapistDay ? dayNavigatorComponent : null

            primaryActionLabel: content.labelOf(0)
            primaryActionIcon: content.iconOf(0)
            primaryAction: content.actionOf(0)
            action4Label: content.labelOf(1)
            action4Icon: content.iconOf(1)
            action4: content.actionOf(1)
            action3Label: content.labelOf(2)
            action3Icon: content.iconOf(2)
            action3: content.actionOf(2)
            action2Label: content.labelOf(3)
            action2Icon: content.iconOf(3)
            action2: content.actionOf(3)
            action2Hint: content.actions[3] ? content.actions[3].hint : ""

            Component {
                id: headerComponent
                PatientHeader {
                    width: detail.tabsInToolbar && detail.titleMaxWidth > 0 ? Math.min(implicitWidth, detail.titleMaxWidth)
                                                                            : implicitWidth
                    patient: content.pageValues.patient || null
                    title: content.pageValues.headerTitle || ""
                    therapists: content.pageValues.therapists || []
                    hideTherapists: !!content.pageValues.hideTherapists
                    avatarAction: () => content.model.trigger("openPatient")
                    therapistAction: id => content.model.trigger("openTherapist")
                    trailing: statusPillComponent
                }
            }
            Component {
                id: statusPillComponent
                AppointmentStatusPill {
                    objectName: "headerStatusPill"
                    appointment: content.pageValues.statusAppointment
                    MouseArea {
                        objectName: "headerStatusPillTap"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: content.model.trigger("changeStatus")
                    }
                }
            }
            Component {
                id: dayNavigatorComponent
                TherapistDayAppointmentNavigator {
                    label: content.pageValues.therapistDay ? content.pageValues.therapistDay.label : ""
                    day: content.pageValues.therapistDay || ({})
                    navigateAction: forward => content.navigate(content.model.neighbour(forward ? "dayNext" : "dayPrevious"), forward)
                }
            }
            Component {
                id: overviewComponent
                Flickable {
                    id: overviewScroll
                    objectName: "overviewScroll"
                    contentWidth: width
                    contentHeight: overview.height + 16 + 96
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    OverviewTab {
                        id: overview
                        x: 16
                        y: 16
                        width: overviewScroll.width - 32
                        model: content.model
                        navigateAction: (target, forward) => content.navigate(target, forward)
                    }
                }
            }
            Component {
                id: prescriptionComponent
                Loader {
                    sourceComponent: content.model.others.rows !== undefined ? othersComponent : prescriptionTabComponent
                }
            }
            Component {
                id: prescriptionTabComponent
                PrescriptionTab { page: content.model }
            }
            Component {
                id: othersComponent
                OtherAppointmentsTab { model: content.model }
            }
            Component {
                id: reportsComponent
                AppointmentReportsTab { model: content.model }
            }
            Component {
                id: complaintsComponent
                ComplaintsBodyMap { source: content.model.viewModel }
            }
            Component {
                id: heilpraktikerComponent
                HeilpraktikerTab { model: content.model }
            }
            Component {
                id: mediaComponent
                ImagesTab { model: content.model }
            }
        }
    }
}
