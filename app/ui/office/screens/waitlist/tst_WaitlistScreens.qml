import QtQuick
import QtTest
import Halvex
import HalvexTest

// The waitlist page, the entry editor with its week preview and the online requests over the sample
// practice on Wednesday 11 March 2026.
Item {
    id: root
    width: 1200
    height: 900

    TestWaitlist { id: samples }
    TestClock { id: clock }

    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component { id: listComponent; WaitlistScreen { anchors.fill: parent } }
    Component { id: editorComponent; WaitlistEntryScreen { anchors.fill: parent; navigator: nav } }
    Component { id: requestsComponent; AppointmentRequestsScreen { anchors.fill: parent } }
    Component {
        id: previewComponent
        WaitlistAvailabilityPreview { width: 1000 }
    }
    DialogLayer {}

    TestCase {
        name: "WaitlistScreens"
        when: windowShown

        function init() {
            clock.setNow(new Date(2026, 2, 11, 10, 40))
            nav.pops = 0
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            clock.reset()
        }

        function all(item, name) {
            const out = []
            const walk = it => {
                if (it.objectName === name && it.visible) out.push(it)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return out
        }
        function texts(item, name) { return all(item, name).map(t => t.text) }
        function open(component, page, kind) {
            const screen = createTemporaryObject(component, root)
            screen.model = samples.create(page, kind, screen)
            return screen
        }

        function test_emptyWaitlist() {
            const screen = open(listComponent, "waitlist", "empty")
            tryVerify(() => all(screen, "waitlistEmpty").length === 1)
            compare(all(screen, "emptyListMessage")[0].text, "Noch keine Warteeinträge.")
            compare(all(screen, "waitlistHeader").length, 1)
            compare(all(screen, "patientText").length, 0)
        }

        function test_rowsInTheirOrderWithPillsAndDots() {
            const screen = open(listComponent, "waitlist", "entries")
            tryVerify(() => all(screen, "patientText").length === 6)
            compare(texts(screen, "patientText"), [
                "Marie-Luise Hoffmann  •  Dringend", "Ülker Demir", "Lena Wagner", "Patient", "Thomas Groß",
                "Jürgen Müller  •  Dringend"])
            const pills = all(screen, "statusPill").map(p => p.label)
            compare(pills, ["Wartet", "Wartet", "Termin frei", "Wartet", "Termin frei", "Kein Termin"])
            // Dots for the matched entries that are still valid; the expired match has none.
            compare(all(screen, "matchedDot").length, 2)
            compare(all(screen, "statusPill")[5].tooltip,
                    "Der Gültigkeitszeitraum ist abgelaufen — Eintrag verlängern oder löschen.")
        }

        function test_newEntryEditor() {
            const screen = open(editorComponent, "entry", "new")
            tryVerify(() => all(screen, "availabilityField").length === 1)
            const detail = all(screen, "detailToolbar")[0]
            compare(screen.s.title, "Neuer Warteeintrag")
            compare(all(screen, "availabilityField")[0].text, "Mo und Mi ab 16 Uhr, Fr vormittags")
            verify(!screen.model.unsavedChanges)
            compare(all(screen, "durationDropDown").length, 1)
            compare(all(screen, "therapistDropDown").length, 1)
            // Back without changes closes at once; after a change it asks.
            screen.goBack()
            compare(nav.pops, 1)
            screen.model.setUrgency("high")
            verify(screen.model.unsavedChanges)
            screen.goBack()
            tryCompare(DialogHost, "openCount", 1)
            compare(nav.pops, 1)
        }

        function test_existingEntryOverTwoWeeks() {
            const screen = open(editorComponent, "entry", "existing")
            tryVerify(() => all(screen, "previewWeek").length === 2)
            compare(screen.s.title, "Warteeintrag bearbeiten")
            compare(screen.s.validityDays, 14)
            compare(screen.s.urgency, "high")
            // Working hours 07:30 to 18:00: the grid from 7 to 18.
            const preview = all(screen, "waitlistAvailabilityPreview")[0]
            compare(preview.model.shownStartHour, 7)
            compare(preview.model.shownEndHour, 18)
            fuzzyCompare(preview.height, 11 * 60 * 0.42 + 50, 0.01)
            compare(all(screen, "weekLabel").map(l => l.text), ["KW 11", "KW 12"])
            verify(all(screen, "availabilityBlock").length > 0)
        }

        function test_shortValidityShowsOneWeek() {
            const screen = open(editorComponent, "entry", "short")
            tryVerify(() => all(screen, "previewWeek").length === 1)
            const preview = all(screen, "waitlistAvailabilityPreview")[0]
            // Wednesday to Friday afternoons.
            tryCompare(preview.model, "blockCount", 3)
            compare(all(screen, "todayNumber").length, 1)
            compare(all(screen, "todayNumber")[0].text, "11")
        }

        function test_previewRecomputesOnlyForItsInputs() {
            const preview = createTemporaryObject(previewComponent, root, { availabilityText: "Mittwoch ab 17 Uhr", validityDays: 1 })
            compare(preview.model.rebuildCount, 1)
            compare(all(preview, "previewWeek").length, 1)
            preview.blockColor = "#C34A36"
            preview.showWeekends = true
            compare(preview.model.rebuildCount, 1)
            preview.validityDays = 8
            compare(preview.model.rebuildCount, 2)
            tryVerify(() => all(preview, "previewWeek").length === 2)
            preview.availabilityText = ""
            compare(preview.model.blockCount, 8)
        }

        function test_requests() {
            const empty = open(requestsComponent, "requests", "empty")
            tryVerify(() => all(empty, "requestsEmpty").length === 1)
            compare(all(empty, "emptyListMessage")[0].text, "Keine offenen Terminanfragen.")

            const screen = open(requestsComponent, "requests", "requests")
            tryVerify(() => all(screen, "requestName").length === 3)
            // Earliest first: this morning's (past), then in two days, then in five.
            compare(texts(screen, "requestName"), ["Lena Wagner", "Ülker Demir", "Sophie Klein"])
            compare(texts(screen, "requestSubline")[0], "11.03.2026 08:00 · Jonas")
            compare(all(screen, "pastNote").length, 1)
            const confirms = all(screen, "confirmButton")
            verify(!confirms[0].interactive)
            verify(confirms[1].interactive)
            verify(all(screen, "declineButton")[0].interactive)
            compare(texts(screen, "requestsTitle"), ["Terminanfragen"])
        }
    }
}
