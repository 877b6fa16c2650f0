import QtQuick
import Halvex

// The appointment planner's page (route AddAppointmentFinderRoute): the skipped-prescription banner,
// the availability line, one control bar per planned prescription, the pairing switch and the weeks
// with their drop-zone bar, all scrolling together; the create and confirm actions at the bottom.
// Leaving with confirmed slots asks first.
StackedDetailScreen {
    id: screen
    objectName: "addAppointmentFinderScreen"
    property string routeName: "AddAppointmentFinderRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures open it themselves.
    property AddAppointmentFinderPage model: AddAppointmentFinderPage {}
    readonly property var pageValues: model.page
    readonly property var weeks: pageValues.weeks || ({})
    readonly property var bars: pageValues.bars || []
    readonly property bool slotDragging: AppointmentTileValues.plannerSlotDragging
    readonly property bool creating: !!pageValues.creating
    property bool leaveDialogOpen: false
    readonly property string _base: "qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/addappointment/views/"

    viewModel: model.viewModel
    Component.onCompleted: {
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
    }
    Component.onDestruction: model.dispose()

    function escapeHandled() {
        if (model.canLeave()) return false
        askLeave()
        return true
    }
    // The back action: at once without confirmed slots (or while creating), else after the question.
    function leavePage() {
        if (model.canLeave()) popPage()
        else askLeave()
    }
    function askLeave() {
        if (leaveDialogOpen) return
        leaveDialogOpen = true
        DialogHost.showDialog("DialogDiscardChanges", { discardAction: () => Qt.callLater(screen.popPage) })
            .then(() => { screen.leaveDialogOpen = false })
    }
    function openSwitchDialog(barIndex) {
        const d = model.switchDialog(barIndex)
        if (!d || !d.entries) return
        DialogHost.showDialog(_base + "FinderPrescriptionSwitchDialog.qml",
                              { title: d.title, message: d.text, entries: d.entries })
            .then(id => { if (id !== undefined && id !== null) screen.model.switchPrescription(barIndex, id) })
    }
    function secondaryAction() {
        const s = pageValues.secondary
        if (!s || !s.enabled) return null
        return s.kind === "deleteWaitlist" ? () => screen.model.deleteWaitlistEntry() : () => screen.model.confirmAll()
    }

    detailBuilder: Component {
        DetailScreen {
            id: detail
            title: screen.pageValues.title || ""
            rawBody: true
            scrollable: false
            showBackgroundImage: false
            backAction: () => screen.leavePage()
            primaryActionLabel: screen.pageValues.primary ? screen.pageValues.primary.label : ""
            primaryActionIcon: 0xE145
            primaryAction: screen.pageValues.primary && screen.pageValues.primary.enabled ? () => screen.model.create() : null
            action1Label: screen.pageValues.secondary ? screen.pageValues.secondary.label : ""
            action1Icon: screen.pageValues.secondary ? screen.pageValues.secondary.icon : 0
            action1: screen.secondaryAction()

            body: Component {
                Item {
                    id: area
                    objectName: "plannerCalendarArea"
                    clip: true
                    readonly property real topInset: detail.contentTop
                    readonly property real calendarTop: Math.max(topInset, weekView.weeksTop)
                    property real weeksShift: screen.slotDragging ? 64 : 0
                    Behavior on weeksShift { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

                    MultiWeekView {
                        id: weekView
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        topInset: area.topInset
                        bottomInset: 96
                        weekCount: screen.weeks.weekCount || 0
                        store: screen.model.store
                        openingHour: screen.weeks.openingHour || 7
                        closingHour: screen.weeks.closingHour || 18
                        therapist: screen.weeks.therapist || null
                        selectedTherapists: screen.weeks.selectedTherapists || []
                        allTherapists: screen.weeks.allTherapists || []
                        durationMinutes: screen.weeks.durationMinutes || 60
                        stepMinutes: screen.weeks.stepMinutes || 15
                        showWeekends: !!screen.weeks.showWeekends
                        canLoadMore: !!screen.weeks.canLoadMore
                        columnPlans: screen.weeks.columnPlans || []
                        postalCode: screen.weeks.postalCode || ""
                        schedulingMode: screen.weeks.schedulingMode || "fixed"
                        canvasColor: detail.backgroundColor
                        weeksShift: area.weeksShift
                        onSlotTapped: (start, end, prescriptionId) => screen.model.addSlot(start, end, prescriptionId)
                        onRemoved: (start, end) => screen.model.removeSlot(start, end)
                        onRescheduled: (oldStart, oldEnd, newStart, newEnd) =>
                                       screen.model.rescheduleSlot(oldStart, oldEnd, newStart, newEnd)
                        onLoadMoreRequested: screen.model.loadMoreWeeks()
                        header: Component { PlannerControls { page: screen } }
                    }

                    FinderDropZones {
                        objectName: "plannerDropZones"
                        y: area.calendarTop
                        width: area.width
                        removeAction: range => screen.model.removeSlot(range.start, range.end)
                    }

                    // Until a therapist is chosen the weeks lie under a frosted cover; the bars stay usable.
                    BarBlurred {
                        id: cover
                        objectName: "therapistCover"
                        visible: screen.model.opened && !screen.pageValues.hasTherapist
                        y: area.calendarTop
                        width: area.width
                        barHeight: Math.max(0, area.height - area.calendarTop)
                        color: ThemeHelpers.secondaryColor
                        alpha: 200
                        blurRadius: 5
                        backdrop: weekView
                        backdropColor: detail.backgroundColor
                        MouseArea {
                            width: cover.width
                            height: cover.height
                            hoverEnabled: true
                            acceptedButtons: Qt.AllButtons
                            onWheel: wheel => wheel.accepted = true
                        }
                        TextTitleMedium {
                            objectName: "therapistCoverText"
                            y: 24
                            width: cover.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            color: ThemeHelpers.onSecondary
                            text: "Wähle einen Therapeuten aus, um mit der Terminauswahl zu beginnen."
                        }
                    }
                }
            }
        }
    }

    // While the appointments are created nothing on the page takes input.
    Rectangle {
        objectName: "plannerBusyCover"
        anchors.fill: parent
        visible: screen.creating
        color: Qt.rgba(0, 0, 0, 0.54)
        z: 1000
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
        ProgressRing {
            anchors.centerIn: parent
            width: 48
            height: 48
            color: "white"
        }
    }
}
