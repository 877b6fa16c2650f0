import QtQuick
import Halvex

// The layer under the appointment tiles of one day column: the availability backgrounds, the hover,
// create and drag ghosts, slot creation by press and drag, the slot action chooser and its
// confirmations, and the drop target for moved tiles. The actions default to the view model's.
Item {
    id: layer
    objectName: "ghostCalendarDetector"

    property CalendarViewModel viewModel: null
    property date date
    property real heightPerMinute: 1
    // The timeline's current scale, bound by the views; the column's heightPerMinute is only the
    // value at the column's creation.
    property real timelineHeightPerMinute: -1
    property int openingHour: 7
    property int slotLength: 15
    property int appointmentDurationMinutes: 30
    property var therapistIds: []
    property bool showWeekends: false
    // The week view's columns test the neighbouring days' holidays; the day view's do not.
    property bool neighbourHolidays: false

    // (start, therapistId, minutes)
    property var createAppointmentAction: function(start, therapistId, minutes) {
        if (viewModel) viewModel.openPatientSelectionForSlot(start, therapistId, minutes)
    }
    property var createBlockerAction: function(start, therapistId, minutes) {
        if (viewModel) viewModel.createBlockerForSlot(start, therapistId, minutes)
    }
    // (start, end, therapistId)
    property var createAbsenceAction: function(start, end, therapistId) {
        if (viewModel) viewModel.openAbsenceDialogForSlot(start, end, therapistId)
    }
    // (appointmentId, newStart, therapistId)
    property var rescheduleAction: function(appointmentId, start, therapistId) {
        if (viewModel) viewModel.rescheduleAppointment(appointmentId, start, therapistId)
    }

    readonly property alias model: detector
    property bool _alive: true
    readonly property string _base: "qrc:/qt/qml/Halvex/ui/office/screens/calendar/views/"

    Component.onDestruction: _alive = false

    GhostCalendarDetectorModel {
        id: detector
        viewModel: layer.viewModel
        date: layer.date
        width: layer.width
        height: layer.height
        heightPerMinute: layer.timelineHeightPerMinute > 0 ? layer.timelineHeightPerMinute : layer.heightPerMinute
        openingHour: layer.openingHour
        slotLength: layer.slotLength
        appointmentDurationMinutes: layer.appointmentDurationMinutes
        therapistIds: layer.therapistIds
        showWeekends: layer.showWeekends
        neighbourHolidays: layer.neighbourHolidays
        onTooltipsDismissed: AppointmentTileValues.dismissTooltips()
        onSlotActivated: (route, start, therapistId, minutes, reason) =>
                         layer.route(route, start, therapistId, minutes, reason)
        onRescheduleRequested: (appointmentId, start, therapistId) => {
            if (typeof layer.rescheduleAction === "function") layer.rescheduleAction(appointmentId, start, therapistId)
        }
    }

    function _end(start, minutes) { return new Date(start.getTime() + minutes * 60000) }
    function _name(therapistId) { return detector.therapistInfo(therapistId).name || "" }
    function _create(start, therapistId, minutes) {
        if (typeof createAppointmentAction === "function") createAppointmentAction(start, therapistId, minutes)
    }

    function route(name, start, therapistId, minutes, reason) {
        if (name === "create") _create(start, therapistId, minutes)
        else if (name === "confirmOutside") confirmOutsideWorkingHours(start, therapistId, reason, minutes)
        else if (name === "confirmMeeting") confirmDuringMeeting(start, therapistId, reason, minutes)
        else if (name === "chooser") showSlotActionChooser(start, therapistId, minutes, reason)
        else if (name === "promptWorkingHours") promptCreateWorkingHours(therapistId)
        else if (name === "blocked") showBlockedInfo()
    }

    function showSlotActionChooser(start, therapistId, minutes, reason) {
        const end = _end(start, minutes)
        DialogHost.showDialog(_base + "SlotActionDialogContent.qml",
                              { slotLine: detector.slotLine(therapistId, start, end) }).then(function(choice) {
            if (!layer || !layer._alive || !choice) return
            if (choice === "absence") {
                if (typeof createAbsenceAction === "function") createAbsenceAction(start, end, therapistId)
            } else if (choice === "blocker") {
                if (typeof createBlockerAction === "function") createBlockerAction(start, therapistId, minutes)
            } else if (choice === "patientAppointment") {
                if (reason) confirmOutsideWorkingHours(start, therapistId, reason, minutes)
                else _create(start, therapistId, minutes)
            }
        })
    }
    function confirmOutsideWorkingHours(start, therapistId, reason, minutes) {
        const name = _name(therapistId)
        const message = reason === "Keine Arbeitszeit"
            ? name + " hat zu dieser Zeit keine Arbeitszeit. Möchtest du trotzdem einen Termin erstellen?"
            : name + " ist zu dieser Zeit nicht verfügbar (" + reason + "). Möchtest du trotzdem einen Termin erstellen?"
        DialogHost.showDialog(_base + "SlotConfirmDialog.qml",
                              { title: "Keine Arbeitszeit", message: message, confirmLabel: "Trotzdem erstellen" })
            .then(function(ok) { if (ok === true && layer && layer._alive) layer._create(start, therapistId, minutes) })
    }
    function confirmDuringMeeting(start, therapistId, reason, minutes) {
        const info = detector.therapistInfo(therapistId)
        DialogHost.showDialog(_base + "SlotMeetingDialog.qml", {
            message: (info.name || "") + " ist zu dieser Zeit nicht verfügbar (" + reason + ").",
            therapistColor: info.color || ThemeHelpers.primaryColor
        }).then(function(choice) {
            if (!layer || !layer._alive) return
            if (choice === "create") layer._create(start, therapistId, minutes)
            else if (choice === "manage") Navigation.navigate(layer, "OfficeRoute")
        })
    }
    function promptCreateWorkingHours(therapistId) {
        if (!therapistId) return
        DialogHost.showDialog(_base + "SlotConfirmDialog.qml", {
            title: "Noch keine Arbeitszeiten",
            message: "Für " + _name(therapistId)
                     + " müssen erst Arbeitszeiten angelegt werden, bevor Termine geplant werden können.",
            confirmLabel: "OK"
        }).then(function(ok) {
            if (ok === true && layer && layer._alive) Navigation.showTherapistDetailById(layer, therapistId, 1)
        })
    }
    function showBlockedInfo() {
        Toasts.logBlocked(layer, "Während Urlaub oder Krankheit kann kein Termin angelegt werden.")
    }

    SlotBackgroundPainter {
        objectName: "slotBackgrounds"
        anchors.fill: parent
        model: detector
    }

    // Made at its first showing: most columns never show one of their ghosts.
    component Ghost: Loader {
        id: ghost
        property var look: ({ shown: false })
        property int textWeight: 600
        property int maxLines: 2
        property bool made: false
        onLookChanged: if (look.shown) made = true
        active: made || !!look.shown
        visible: !!look.shown
        x: look.left || 0
        y: look.top || 0
        width: look.width || 0
        height: look.height || 0
        sourceComponent: Component {
            Rectangle {
                radius: 16
                color: ghost.look.fill || "transparent"
                border.width: 1.5
                border.color: ghost.look.border || "transparent"
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 8
                    Icon {
                        visible: (ghost.look.icon || 0) > 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        codePoint: ghost.look.icon || 0
                        size: 18
                        color: ghost.look.iconColor || "transparent"
                    }
                    Text {
                        objectName: "ghostText"
                        visible: text !== "" && ghost.height >= 14
                        width: parent.width
                        text: ghost.look.text || ""
                        color: ghost.look.textColor || "transparent"
                        font.pixelSize: 11
                        font.weight: ghost.textWeight
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        wrapMode: ghost.maxLines > 1 ? Text.Wrap : Text.NoWrap
                        maximumLineCount: ghost.maxLines
                    }
                }
            }
        }
    }

    Ghost {
        objectName: "hoverGhost"
        look: detector.hoverGhost
        textWeight: look.grey ? 500 : 600
        maxLines: look.grey ? 2 : 1
    }
    Ghost {
        objectName: "createGhost"
        look: detector.createGhost
    }
    Ghost {
        objectName: "dragGhost"
        look: detector.dragGhost
    }

    MouseArea {
        id: pointer
        objectName: "slotPointerArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        // A mouse press sizes an appointment and is not taken over by the scrolling timeline; a touch
        // press leaves scrolling and paging to it.
        preventStealing: true
        cursorShape: detector.cursorShape
        property bool touch: false
        onEntered: detector.hover(mouseX, mouseY, 0)
        onPositionChanged: mouse => {
            if (pressed && !touch) detector.pointerMove(mouse.x, mouse.y, mouse.modifiers)
            else if (!pressed) detector.hover(mouse.x, mouse.y, mouse.modifiers)
        }
        onExited: detector.leave()
        onPressed: mouse => {
            touch = mouse.source === Qt.MouseEventSynthesizedByQt
            preventStealing = !touch
            if (!touch) detector.pointerDown(mouse.x, mouse.y, mouse.buttons, mouse.modifiers)
        }
        onReleased: mouse => { if (!touch) detector.pointerUp(mouse.modifiers) }
        onCanceled: detector.pointerCancel()
        onClicked: mouse => {
            if (mouse.button === Qt.LeftButton) detector.tap(mouse.x, mouse.y, mouse.modifiers)
        }
    }

    DropArea {
        objectName: "slotDropArea"
        anchors.fill: parent
        keys: ["appointment"]
        function tileOf(drag) { return drag.source && drag.source.appointment ? drag.source.appointment : null }
        function report(drag) {
            const a = tileOf(drag)
            if (!a) return
            const grab = AppointmentTileValues.appointmentDragGrabOffset
            detector.dragMove(a, drag.x - grab.x, drag.y - grab.y, grab.x)
        }
        onEntered: drag => report(drag)
        onPositionChanged: drag => report(drag)
        onExited: detector.dragLeave()
        onDropped: drop => {
            drop.accept(Qt.MoveAction)
            detector.drop()
        }
    }
}
