import QtQuick
import Halvex

// The page of the route AppointmentDetailRoute: the switcher with the route's appointment, which
// moves between appointments in place; the route, and so the way back, stays the same. A focus scope,
// so that the focus the stack gives the page reaches the shown content and its keys.
FocusScope {
    id: screen
    objectName: "appointmentDetailScreen"
    property string routeName: "AppointmentDetailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // The route's appointment as {id, appointment}; tests and pictures set it themselves.
    property var target: null
    // Handed on to the switcher (see there).
    property var prepare: null
    readonly property alias switcher: switcher
    // Made ahead of its route (see PagePreparer): the content is built before its appointment and
    // opened by openRoute().
    property bool readyAhead: false

    AppointmentDetailPage { id: reader }
    Component.onCompleted: {
        if (readyAhead) switcher.buildAhead()
        else openRoute()
    }
    // Opens the route's appointment (a page made ahead once it is shown).
    function openRoute() {
        if (router && !target) target = reader.routeAppointment(router, entryId)
        if (target) switcher.start(target)
    }

    AppointmentDetailSwitcher {
        id: switcher
        anchors.fill: parent
        prepare: screen.prepare
    }
}
