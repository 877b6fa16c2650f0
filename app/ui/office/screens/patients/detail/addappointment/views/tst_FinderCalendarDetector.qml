import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 400
    height: 600

    TestPlanner { id: samples }
    TestClock { id: clock }
    AddAppointmentFinderPage { id: planner }
    ToastOverlay { id: toasts }

    property var taps: []
    property var drops: []

    Component {
        id: layerComponent
        FinderCalendarDetector {
            width: 100
            // 07:00 to 18:00 at 0.42 px per minute.
            height: 11 * 60 * 0.42
            heightPerMinute: 0.42
            startHour: 7
            stepMinutes: 15
            durationMinutes: 60
            store: planner.store
            therapist: planner.page.weeks.therapist
            postalCode: "79098"
            tapAction: (start, end) => root.taps.push({ start: start, end: end })
            dropAction: (oldStart, oldEnd, newStart, newEnd) => root.drops.push({ start: newStart, end: newEnd })
        }
    }

    TestCase {
        name: "FinderCalendarDetector"
        when: windowShown

        function initTestCase() {
            // Wednesday 11 March 2026; Lena is available Monday to Friday 9–12, has an appointment on
            // Thursday at 10:00, and Eva works 8–18.
            clock.setNow(new Date(2026, 2, 11, 7, 30))
            samples.open(planner, "suggestions")
            tryVerify(() => planner.page.weeks && planner.page.weeks.therapist && !planner.page.loading)
        }
        function cleanupTestCase() {
            planner.dispose()
            clock.reset()
        }
        function init() {
            root.taps = []
            root.drops = []
            ToastOverlayModel.clear()
        }
        function yAt(hour, minute) { return ((hour - 7) * 60 + minute) * 0.42 }
        function layerOn(day, hours) {
            const layer = createTemporaryObject(layerComponent, root, { date: day })
            if (hours) layer.height = hours * 60 * 0.42
            layer.model.flush()
            return layer
        }
        function toastTitle() {
            const list = findChild(toasts, "toastList")
            tryVerify(() => list.count === 1 && list.itemAtIndex(0) !== null)
            return list.itemAtIndex(0).title
        }

        function test_hoverGhostAndBubbleBelowIt() {
            const layer = layerOn(new Date(2026, 2, 13))
            mouseMove(layer, 50, yAt(10, 20) + 1)
            const ghost = findChild(layer, "finderHoverGhost")
            tryVerify(() => ghost.visible)
            // Snapped down to 10:15.
            compare(ghost.y, yAt(10, 15))
            compare(ghost.height, 60 * 0.42 - 2)
            verify(findChild(layer, "finderHoverPlus").visible)
            const bubble = layer.bubbleItem
            verify(bubble.visible)
            compare(bubble.y, yAt(10, 15) + 60 * 0.42 + 2)
            compare(bubble.x + bubble.width / 2, layer.width / 2)
            compare(findChild(bubble, "finderStatusText").text, "Patient verfügbar")
            compare(bubble.color, layer.therapistColor)
            // Outside the window the bubble is dark grey.
            mouseMove(layer, 50, yAt(12, 30) + 1)
            tryCompare(findChild(bubble, "finderStatusText"), "text", "Patient nicht verfügbar")
            verify(bubble.color !== layer.therapistColor)
            // Leaving hides both.
            mouseMove(root, 300, 10)
            tryVerify(() => !ghost.visible && !bubble.visible)
        }

        function test_clickOnAFreeTimeCreatesASlotThatFits() {
            const layer = layerOn(new Date(2026, 2, 13))
            mouseClick(layer, 50, yAt(9, 0) + 1)
            compare(root.taps.length, 1)
            compare(root.taps[0].start, new Date(2026, 2, 13, 9, 0))
            compare(root.taps[0].end, new Date(2026, 2, 13, 10, 0))
            // A day shown to 16:00: 15:15 would run past it; nothing, silently.
            const shortDay = layerOn(new Date(2026, 2, 12), 9)
            mouseClick(shortDay, 50, yAt(15, 15) + 1)
            compare(root.taps.length, 1)
            wait(50)
            compare(ToastOverlayModel.count, 0)
        }

        function test_blockedClicksShowTheirToast_data() {
            return [
                { tag: "appointment", day: new Date(2026, 2, 12), hour: 10, minute: 0,
                  title: "Hier liegt bereits ein Termin — bitte eine freie Zeit wählen." },
                { tag: "therapist", day: new Date(2026, 2, 13), hour: 15, minute: 0,
                  title: "Der Therapeut ist zu dieser Zeit nicht verfügbar." },
                // Good Friday in Baden-Württemberg.
                { tag: "holiday", day: new Date(2026, 3, 3), hour: 9, minute: 0,
                  title: "An Feiertagen kann kein Termin angelegt werden." },
            ]
        }
        function test_blockedClicksShowTheirToast(data) {
            const layer = layerOn(data.day)
            mouseMove(layer, 50, yAt(data.hour, data.minute) + 1)
            const ghost = findChild(layer, "finderHoverGhost")
            tryVerify(() => ghost.visible)
            verify(!findChild(layer, "finderHoverPlus").visible, "a blocked time has a grey ghost")
            mouseClick(layer, 50, yAt(data.hour, data.minute) + 1)
            compare(root.taps.length, 0)
            compare(toastTitle(), data.title)
            if (data.tag === "holiday") compare(layer.model.shapeCount, 0)
            else verify(layer.model.shapeCount > 0)
        }

        function test_dragOverTheColumnShowsWhereTheSlotLands() {
            const layer = layerOn(new Date(2026, 2, 13))
            const model = layer.model
            const from = new Date(2026, 2, 16, 9, 0), to = new Date(2026, 2, 16, 9, 30)
            // The feedback's top edge decides the time; a position below the column keeps the ghost.
            model.dragMove(from, to, 10, yAt(9, 40))
            const ghost = findChild(layer, "finderDragGhost")
            verify(ghost.visible)
            compare(ghost.y, yAt(9, 30))
            compare(findChild(ghost, "finderDragGhostTime").text, "09:30")
            model.dragMove(from, to, 10, layer.height + 40)
            compare(ghost.y, yAt(9, 30))
            model.drop()
            verify(!ghost.visible)
            compare(root.drops.length, 1)
            // The new range has this column's slot length.
            compare(root.drops[0].start, new Date(2026, 2, 13, 9, 30))
            compare(root.drops[0].end, new Date(2026, 2, 13, 10, 30))
            // Too late in the day: blocked, and a drop does nothing.
            model.dragMove(from, to, 10, yAt(17, 30))
            verify(ghost.visible)
            compare(ghost.border.color, ThemeHelpers.error)
            model.drop()
            compare(root.drops.length, 1)
            model.dragMove(from, to, 10, yAt(11, 0))
            model.dragLeave()
            verify(!ghost.visible)
            model.drop()
            compare(root.drops.length, 1)
        }
    }
}
