import QtQuick
import Halvex

// One appointment of the calendar's day and week views, wired to the view model's operations: open,
// quick view, status cycle (only once the appointment has begun), resize within its neighbours.
EventAppointment {
    id: tile

    property var viewModel: null
    property var event: null
    property var highlightedAppointmentId: null

    // Re-evaluated with every notification of the view model (at least once a minute).
    readonly property bool begun: !!viewModel && viewModel.state !== undefined && !!event
                                  && CalendarViewRules.startsBeforeNow(event.start)

    function call(name) {
        const vm = viewModel
        if (!vm || typeof vm[name] !== "function") return undefined
        return vm[name].apply(vm, Array.prototype.slice.call(arguments, 1))
    }
    function sameTime(a, b) { return !!a && !!b && a.getTime() === b.getTime() }

    appointment: event ? event.payload : null
    // The view model's actions take the appointment's id.
    openAction: function() { tile.call("openAppointment", tile.model.appointmentId) }
    dragStartAction: function() { tile.call("clearSearch") }
    statusCycleAction: begun ? function() { tile.call("cycleAppointmentStatus", tile.model.appointmentId) } : null
    // The panel beside the wide calendar, the dialog in the portrait layout.
    secondaryAction: function() {
        tile.call("openAppointmentQuickView", tile.model.appointmentId, !(tile.viewModel && tile.viewModel.narrowLayout))
    }
    highlighted: highlightedAppointmentId !== null && highlightedAppointmentId !== undefined
                 && model.appointmentId === Number(highlightedAppointmentId)
    resizeAction: function(a, start, end) { tile.call("resizeAppointment", tile.model.appointmentId, start, end) }
    // The neighbours of the same therapist come with the day's layout (previousEnd, nextStart).
    earliestStart: event && event.previousEnd !== undefined ? event.previousEnd : null
    latestEnd: event && event.nextStart !== undefined ? event.nextStart : null
    topEdgeResizable: !!event && !sameTime(event.previousEnd, event.start)
    bottomEdgeResizable: !!event && !sameTime(event.nextStart, event.end)
}
