import QtQuick
import Halvex

// The planner's three preview tiles beside each other, for three therapists.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property bool wide: width >= 1200
    function at(hour, minute) {
        const d = new Date(2026, 2, 12)
        d.setHours(hour, minute || 0, 0, 0)
        return d
    }
    function noop() {}
    readonly property var therapists: [
        { color: 0, firstName: "Sabine", lastName: "Krüger" },
        { color: 3, firstName: "Thomas", lastName: "Berg" },
        { color: 7, firstName: "Julia", lastName: "Hahn" }
    ]
    readonly property var kinds: [
        { kind: "appointmentSuggestion", caption: "Vorschlag", h: 8, m: 5 },
        { kind: "patientNew", caption: "Übernommen", h: 9, m: 30 },
        { kind: "patientOld", caption: "Bestehend", h: 11, m: 0 }
    ]

    Rectangle {
        anchors.fill: parent
        anchors.margins: 16
        radius: 12
        color: "white"
        Row {
            x: 24
            y: 24
            spacing: page.wide ? 48 : 24
            Repeater {
                model: page.kinds
                delegate: Column {
                    id: col
                    required property var modelData
                    spacing: 8
                    Text { text: col.modelData.caption; font.pixelSize: 13; color: "#555" }
                    Repeater {
                        model: page.therapists
                        delegate: EventPreviewAppointment {
                            required property var modelData
                            width: page.wide ? 150 : 90
                            height: page.wide ? 60 : 40
                            therapist: modelData
                            kind: col.modelData.kind
                            slotLength: 15
                            openingHour: 7
                            closingHour: 20
                            pixelsPerMinute: height / 45
                            rangeStart: page.at(col.modelData.h, col.modelData.m)
                            rangeEnd: page.at(col.modelData.h, col.modelData.m + 45)
                            acceptAction: page.noop
                            removeAction: page.noop
                            rescheduleAction: page.noop
                        }
                    }
                }
            }
        }
    }
}
