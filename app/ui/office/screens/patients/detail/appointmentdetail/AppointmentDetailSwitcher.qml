import QtQuick
import Halvex

// Holds the appointment shown and replaces the whole content when the page moves to another one: the
// new content (with a new view model) slides in from the side of the move in 300 ms while the old one
// slides out and is then destroyed. Requests while a slide runs, and for the appointment already
// shown, are dropped.
Item {
    id: root
    objectName: "appointmentDetailSwitcher"
    readonly property bool isAppointmentDetailSwitcher: true
    // Called with each new content's page and appointment instead of opening it with the services
    // (tests and pictures fill the page by hand).
    property var prepare: null
    property int duration: 300
    // The appointment shown ({id, appointment}).
    property var current: null
    property bool forward: true
    property bool switching: false
    property Item content: null
    property Item leaving: null
    // How many contents were built (tests).
    property int builds: 0

    clip: true

    // The nearest switcher above an item, or null.
    function of(item) {
        for (let p = item; p; p = p.parent)
            if (p.isAppointmentDetailSwitcher === true) return p
        return null
    }

    function start(target) {
        if (!target || current) return
        current = target
        if (content) content.openAppointment(target.appointment)
        else content = build(target)
    }
    // The content before its appointment, opened by start().
    function buildAhead() {
        if (content) return
        content = build(null)
    }

    function switchTo(target, toForward) {
        if (!target || switching) return false
        if (current && target.id === current.id) return false
        switching = true
        guard.restart()
        forward = toForward
        current = target
        if (leaving) leaving.destroy()
        leaving = content
        content = build(target)
        const d = toForward ? 1 : -1
        content.x = d * width
        enterAnimation.target = content
        enterAnimation.from = d * width
        leaveAnimation.target = leaving
        leaveAnimation.to = -d * width
        slide.restart()
        return true
    }

    function build(target) {
        const item = target ? contentComponent.createObject(root, { appointment: target.appointment, prepare: root.prepare,
                                                                    width: root.width, height: root.height })
                            : contentComponent.createObject(root, { readyAhead: true, prepare: root.prepare,
                                                                    width: root.width, height: root.height })
        item.width = Qt.binding(() => root.width)
        item.height = Qt.binding(() => root.height)
        builds += 1
        return item
    }

    Timer {
        id: guard
        interval: root.duration
        onTriggered: root.switching = false
    }

    ParallelAnimation {
        id: slide
        NumberAnimation { id: enterAnimation; property: "x"; to: 0; duration: root.duration; easing.type: Easing.OutCubic }
        NumberAnimation { id: leaveAnimation; property: "x"; from: 0; duration: root.duration; easing.type: Easing.InCubic }
        onFinished: {
            if (root.leaving) root.leaving.destroy()
            root.leaving = null
        }
    }

    Component {
        id: contentComponent
        AppointmentDetailContent {}
    }
}
