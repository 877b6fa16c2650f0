import QtQuick
import QtTest
import Halvex
import HalvexTest

// The day head in a real window: its labels, its menu under real pointer moves (hover, the 50 ms
// close, the pin by a click, the note label) and the bulk-status hint.
Item {
    id: root
    width: 1000
    height: 700

    TestClock { id: clock }
    TestServices { id: services }

    // Tuesday, 3 March 2026, 12:30.
    readonly property date today: new Date(2026, 2, 3)
    function day(offset) { return new Date(2026, 2, 3 + offset) }

    property var calls: []
    function record(name) { return function() { root.calls.push({ name: name, args: Array.from(arguments) }) } }

    // The grid under the heads takes presses, as the calendar's free-time layer does.
    MouseArea {
        id: grid
        property int presses: 0
        x: 0
        y: 210
        width: root.width
        height: root.height - 210
        onPressed: presses += 1
    }

    Component {
        id: headComponent
        DayHead {
            x: 100
            y: 100
            width: 160
            height: 104
            date: root.day(1)
            noteAction: root.record("note")
            printAction: root.record("print")
        }
    }
    function head(props) {
        const h = test.createTemporaryObject(headComponent, root, props || {})
        test.verify(h)
        test.waitForRendering(h)
        return h
    }
    function items(h) {
        const out = []
        const c = h.menuItems.children
        for (let i = 0; i < c.length; ++i) if (c[i].visible && c[i].objectName !== "") out.push(c[i])
        return out
    }
    function itemLabels(h) {
        return items(h).map(i => i.label)
    }

    TestCase {
        id: test
        name: "DayHead"
        when: windowShown

        function init() {
            clock.setNow(new Date(2026, 2, 3, 12, 30))
            root.calls = []
            services.setHintsLocked(false)
            services.setSyncActive(false)
            CalendarViewRules.clearBulkStatusHintDay()
            mouseMove(root, 900, 650)
        }
        function cleanup() {
            CalendarViewRules.clearBulkStatusHintDay()
            clock.reset()
        }

        function test_labels_data() {
            return [
                { tag: "past day with pending statuses and a note", offset: -1, count: 3, note: "Fortbildung",
                  pending: "3", label: "" },
                { tag: "today's morning still planned", offset: 0, count: 2, note: "", pending: "", label: "" },
                { tag: "two-line note", offset: 1, count: 0, note: "  Teambesprechung 13 Uhr\n Raum 2 frei \n",
                  pending: "", label: "Teambesprechung 13 Uhr …" },
                { tag: "only trailing line breaks", offset: 1, count: 0, note: "Fortbildung\n\n", pending: "",
                  label: "Fortbildung" },
                { tag: "blank note", offset: 1, count: 0, note: "   ", pending: "", label: "" },
            ]
        }
        function test_labels(data) {
            const h = root.head({ date: root.day(data.offset), pendingCount: data.count, note: data.note })
            const pending = findChild(h, "pendingStatusLabel")
            compare(!!pending, data.pending !== "")
            if (pending) {
                compare(findChild(pending, "pendingStatusCount").text, data.pending)
                compare(findChild(pending, "pendingStatusBadge").message,
                        "Es gibt 3 Termine, die in der Vergangenheit liegen und noch keinen Status haben. "
                        + "Klicke einfach auf den Kreis im Termin, um den Status direkt zu setzen.")
            }
            const note = findChild(h, "noteLabel")
            compare(!!note, data.label !== "")
            if (note) {
                compare(findChild(note, "noteLabelText").text, data.label)
                const multi = data.note.trim().indexOf("\n") >= 0
                compare(findChild(note, "noteTooltip").visible, multi)
                if (multi) compare(findChild(note, "noteTooltip").message, data.note.trim())
            }
            h.openMenu()
            tryVerify(() => h.menuOpen)
            compare(root.itemLabels(h)[0], data.note.trim() !== "" ? "Tagesnotiz ändern" : "Tagesnotiz erstellen")
            h.closeMenu()
        }

        function test_weekdayAndCircle() {
            // The German abbreviation keeps its dot.
            const monday = root.head({ date: root.day(-1), highlighted: true })
            compare(findChild(monday, "dayHeadWeekday").text, "MO.")
            // Legible on the light header bar.
            compare(findChild(monday, "dayHeadWeekday").color, ThemeHelpers.onPrimaryContainer)
            compare(findChild(monday, "dayCircleText").text, "2")
            const circle = findChild(monday, "dayCircle")
            compare(circle.border.color, ThemeHelpers.primaryColor)
            compare(circle.color, Qt.rgba(0, 0, 0, 0))
            const today = root.head({ date: root.today, x: 400 })
            compare(findChild(today, "dayHeadWeekday").text, "DI.")
            compare(findChild(today, "dayCircle").color, ThemeHelpers.primaryColor)
            compare(findChild(today, "dayCircleText").color, Qt.rgba(1, 1, 1, 1))
        }

        function test_menuEntriesAndTheirActions() {
            const plain = root.head()
            compare(plain.menu, null, "the menu is made when it first opens")
            plain.openMenu()
            tryVerify(() => plain.menuOpen)
            compare(root.itemLabels(plain), ["Tagesnotiz erstellen", "Tagesplan drucken"])
            plain.closeMenu()

            let openWhenRun = null
            const full = root.head({ x: 400, note: "Fortbildung",
                                     markAllAction: function() { openWhenRun = full.menuOpen; root.calls.push({ name: "all" }) } })
            full.openMenu()
            tryVerify(() => full.menuOpen)
            compare(root.itemLabels(full), ["Tagesnotiz ändern", "Alle Termine stattgefunden markieren", "Tagesplan drucken"])
            waitForRendering(full.menuItems)
            mouseClick(root.items(full)[1])
            compare(root.calls.map(c => c.name), ["all"])
            // The menu was closed before the action ran.
            compare(openWhenRun, false)
            verify(!full.menuOpen)
        }

        function test_aClickOnAnEntryStaysInTheMenu() {
            const h = root.head()
            mouseMove(h, 80, 40)
            tryVerify(() => h.menuOpen)
            const print = root.items(h)[1]
            waitForRendering(print)
            // The entry lies over the grid; the grid must not see the click.
            const p = print.mapToItem(root, print.width / 2, print.height / 2)
            verify(p.y > grid.y)
            mouseMove(print, print.width / 2, print.height / 2)
            mouseClick(print, print.width / 2, print.height / 2)
            compare(root.calls.map(c => c.name), ["print"])
            compare(grid.presses, 0)
        }

        function test_hoverOpensAndLeavingBothClosesAfter50ms() {
            const h = root.head()
            mouseMove(h, 80, 40)
            tryVerify(() => h.menuOpen)
            // Down through the gap into the menu: it stays open.
            mouseMove(h, 80, h.height + 2)
            mouseMove(root.items(h)[0], 150, 20)
            wait(120)
            verify(h.menuOpen)
            verify(h.menuHovered)
            // Leaving both closes it, but only after the 50 ms.
            const left = Date.now()
            mouseMove(root, 900, 650)
            verify(h.menuOpen)
            tryVerify(() => !h.menuOpen, 10000)
            verify(Date.now() - left >= 45)
            // Back on the head opens it again.
            mouseMove(h, 60, 30)
            tryVerify(() => h.menuOpen)
            mouseMove(root, 900, 650)
            tryVerify(() => !h.menuOpen, 10000)
        }

        function test_aClickPinsTheMenuAndJumps() {
            const jumps = []
            const h = root.head({ jumpAction: function(d) { jumps.push(d) } })
            mouseMove(h, 80, 40)
            mouseClick(h, 80, 40)
            tryVerify(() => h.menuOpen)
            verify(h.pinned)
            compare(jumps.length, 1)
            compare(jumps[0].getDate(), root.day(1).getDate())
            mouseMove(root, 900, 650)
            wait(150)
            verify(h.menuOpen)
            // Dismissed by a press elsewhere: unpinned.
            mouseClick(root, 900, 650)
            tryVerify(() => !h.menuOpen)
            verify(!h.pinned)
        }

        function test_theNoteLabelClosesTheMenuAndLeavingItReopens() {
            const h = root.head({ note: "Frau Hoffmann vertritt am Empfang" })
            const note = findChild(h, "noteLabel")
            verify(note)
            mouseMove(h, 80, 20)
            tryVerify(() => h.menuOpen)
            const p = note.mapToItem(h, note.width / 2, note.height / 2)
            mouseMove(h, p.x, p.y)
            tryVerify(() => !h.menuOpen)
            wait(100)
            verify(!h.menuOpen)
            mouseMove(h, 80, 20)
            tryVerify(() => h.menuOpen)
        }

        function test_aHeadTakenOutCancelsItsTimerAndClosesItsMenu() {
            const h = root.head()
            mouseMove(h, 80, 40)
            tryVerify(() => h.menuOpen)
            mouseMove(root, 900, 650)
            const timer = findChild(h, "dayHeadCloseTimer")
            verify(timer.running)
            h.parent = null
            verify(!timer.running)
            verify(!h.menuOpen)
        }

        function test_bulkStatusHintOnlyOnTheHintDay() {
            const a = root.head({ date: root.day(-1) })
            const b = root.head({ date: root.day(-2), x: 400 })
            let done = false
            OneTimeHints.resetAll().then(() => done = true)
            tryVerify(() => done)
            CalendarViewRules.setBulkStatusHintDay(root.day(-1))
            tryVerify(() => Array.from(a.children).some(c => c.hintId === "day_head_bulk_status" && c.shown), 10000)
            verify(!Array.from(b.children).some(c => c.hintId === "day_head_bulk_status" && (c.shown || c.hintEnabled)))
            const shown = Array.from(a.children).find(c => c.hintId === "day_head_bulk_status")
            compare(shown.title, "Alle auf einmal")
            shown.dismiss()
            compare(CalendarViewRules.bulkStatusHintDay, undefined)
            verify(!shown.shown)
        }
    }
}
