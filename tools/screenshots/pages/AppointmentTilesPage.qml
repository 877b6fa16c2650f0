import QtQuick
import Halvex
import HalvexSamples

// Every appointment tile variant on a white day-column ground, with captions.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property bool wide: width >= 1200

    SampleAppointments { id: samples }

    function at(dayOffset, hour, minute) {
        const d = new Date()
        d.setDate(d.getDate() + dayOffset)
        d.setHours(hour, minute || 0, 0, 0)
        return d
    }
    function noop() {}

    readonly property var cells: [
        { caption: "L · geplant, Raum", w: 150, h: 90, a: { id: 1, start: at(1, 9), minutes: 45, room: "Raum 2", firstAppointment: true, therapistColor: 3 } },
        { caption: "L · Hausbesuch, Notiz", w: 150, h: 90, a: { id: 2, start: at(1, 10), minutes: 60, homeVisit: true, note: "Klingel defekt", firstName: "Jonas", lastName: "Becker", therapistColor: 0 } },
        { caption: "M", w: 60, h: 90, a: { id: 3, start: at(1, 9, 15), minutes: 45, firstName: "Maria", lastName: "Schulz", therapistColor: 4 } },
        { caption: "S", w: 40, h: 90, a: { id: 4, start: at(1, 11), minutes: 30, firstName: "Paul", lastName: "Hoffmann", therapistColor: 2, status: "completed" } },
        { caption: "XS", w: 26, h: 90, a: { id: 5, start: at(1, 12), minutes: 30, firstName: "Eva", lastName: "Richter", therapistColor: 7 } },
        { caption: "Freier Termin", w: 150, h: 90, a: { id: 6, start: at(1, 13), minutes: 60, blocker: true, note: "Fortbildung Manuelle Therapie", therapistColor: 1 } },
        { caption: "Vergangen · Status fehlt", w: 150, h: 90, cycle: true, a: { id: 7, start: at(-1, 8), minutes: 30, firstName: "Karl", lastName: "Neumann", therapistColor: 5 } },
        { caption: "Status wird gespeichert", w: 150, h: 90, cycle: true, a: { id: 8, start: at(0, 7, 30), minutes: 30, firstName: "Sophie", lastName: "Wolf", therapistColor: 6, status: "completed", report: "Gut" } },
        { caption: "Abgerechnet", w: 150, h: 90, a: { id: 9, start: at(-1, 9), minutes: 30, firstName: "Anna", lastName: "Klein", therapistColor: 8, status: "completed", report: "Gut", prescriptionId: 77 } },
        { caption: "Patient gelöscht", w: 150, h: 90, a: { id: 10, start: at(2, 9), minutes: 30, firstName: "Tim", lastName: "Braun", patientDeleted: true, therapistColor: 9 } },
        { caption: "Parallel · halbe Breite", w: 150, h: 90, parallel: true, a: { id: 11, start: at(1, 15), minutes: 45, firstName: "Mia", lastName: "Lange", status: "canceledLate", therapistColor: 3, therapistId: 12 } },
        { caption: "Größe ändern", w: 150, h: 90, resizing: true, a: { id: 12, start: at(1, 16), minutes: 45, firstName: "Leon", lastName: "Krause", therapistColor: 0, createdMinutesAgo: 10 } }
    ]

    Component.onCompleted: {
        samples.setStatusBusy(8, true)
        samples.setBilledPrescriptions([77])
        samples.setParallelModifier(true)
        samples.setParallelHoverSlot(at(1, 15), at(1, 15, 30), 12)
    }
    Component.onDestruction: {
        samples.setStatusBusy(8, false)
        samples.setBilledPrescriptions([])
        samples.setParallelModifier(false)
        samples.setParallelHoverSlot(null, null, 0)
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 16
        radius: 12
        color: "white"
        Flickable {
            anchors.fill: parent
            anchors.margins: 16
            contentHeight: flow.height
            clip: true
            Flow {
                id: flow
                width: parent.width
                spacing: page.wide ? 28 : 16
                Repeater {
                    model: page.cells
                    delegate: Column {
                        required property var modelData
                        spacing: 6
                        width: Math.max(modelData.w * (page.wide ? 1.4 : 1), 110)
                        Text {
                            text: modelData.caption
                            font.pixelSize: 12
                            color: "#555"
                        }
                        EventAppointment {
                            id: tile
                            width: modelData.w * (page.wide && modelData.w > 100 ? 1.4 : 1)
                            height: modelData.h * (page.wide ? 1.3 : 1)
                            appointment: samples.make(modelData.a)
                            openAction: page.noop
                            secondaryAction: page.noop
                            dragStartAction: page.noop
                            statusCycleAction: modelData.cycle ? page.noop : null
                            pixelsPerMinute: height / modelData.a.minutes
                            bottomEdgeResizable: true
                            topEdgeResizable: true
                            Component.onCompleted: {
                                if (modelData.resizing) {
                                    resizingBottom = true
                                    deltaMinutes = 15
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
