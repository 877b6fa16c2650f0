import QtQuick
import QtTest
import Halvex
import HalvexSamples

// The day, week and nine-week views over a real calendar view model of a demo-like practice, on
// Tuesday 2 June 2026 at 12:30 (Monday before is past, Thursday is Corpus Christi in Freiburg).
Item {
    id: root
    width: 1600
    height: 760

    readonly property date monday: new Date(2026, 5, 1)
    function at(dayOffset, hour, minute) {
        return new Date(2026, 5, 1 + dayOffset, hour, minute || 0)
    }

    Component { id: calendarComponent; SampleCalendar {} }
    Component { id: dayComponent; CalendarDayView { width: 1200; height: 700 } }
    Component { id: weekComponent; MovariWeekView { width: 1400; height: 700 } }
    Component { id: weeksComponent; MovariMultiWeekView { width: 1600; height: 760 } }

    TestCase {
        id: test
        name: "CalendarViews"
        when: windowShown

        // A calendar of the practice with `therapists` therapists, once its view model has them.
        function calendar(therapists, preset, appointments) {
            const cal = createTemporaryObject(calendarComponent, root)
            cal.fixClock(new Date(2026, 5, 2, 12, 30))
            cal.setPractice(therapists, 30, preset, false)
            cal.setAppointments(appointments || [])
            cal.open()
            tryVerify(() => cal.viewModel.state.selectedTherapists.length === therapists)
            tryVerify(() => cal.viewModel.state.slotLength === 30)
            return cal
        }
        function tile(view, id) {
            return findChild(view, "appointment_" + id)
        }
        function heads(view) {
            const out = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName === "dayHead" && c.visible) out.push(c)
                    walk(c)
                }
            }
            walk(view)
            return out
        }
        function headOn(view, d) {
            return heads(view).find(h => h.date.getDate() === d.getDate() && h.date.getMonth() === d.getMonth())
        }

        function test_weekColumnsByTherapistIdAndTheCorner() {
            // Therapist 2 is booked first; the columns still run 1, 2, 3 by id, whatever the order given.
            const cal = calendar(3, "always_hour", [
                { id: 21, therapistId: 2, start: root.at(2, 9), minutes: 60, firstName: "Jonas", lastName: "Becker" },
                { id: 11, therapistId: 1, start: root.at(2, 9), minutes: 60, firstName: "Anna", lastName: "Koch" },
                { id: 31, therapistId: 3, start: root.at(2, 10), minutes: 60, firstName: "Paul", lastName: "Wolf" },
            ])
            const view = createTemporaryObject(weekComponent, root, {
                viewModel: cal.viewModel,
                therapists: [{ id: 3 }, { id: 2 }, { id: 1 }] })
            tryVerify(() => !!tile(view, 11) && !!tile(view, 21) && !!tile(view, 31))
            waitForRendering(view)
            const x = t => tile(view, t).mapToItem(view, 0, 0).x
            verify(x(11) < x(21))
            verify(x(21) < x(31))
            // Three equal columns of the day.
            const w = tile(view, 11).width
            fuzzyCompare(x(21) - x(11), x(31) - x(21), 1)
            verify(w > 0)
            // The corner names the calendar week of the first shown day.
            compare(findChild(view, "weekCornerLabel").text, "KW")
            compare(findChild(view, "weekCornerNumber").text, "23")
            // Monday to Friday without the weekend; the selected date's head is highlighted.
            compare(heads(view).length, 5)
            verify(headOn(view, root.at(1, 0)).highlighted)
            verify(!headOn(view, root.at(2, 0)).highlighted)
        }

        function test_dayViewScaleStartOffsetAndTitle() {
            const cal = calendar(2, "always_half_hour", [
                { id: 1, therapistId: 1, start: root.at(1, 9), minutes: 30 },
            ])
            tryVerify(() => cal.viewModel.state.appointmentDurationMinutes === 30)
            compare(cal.viewModel.state.openingHour, 8)
            compare(cal.viewModel.state.closingHour, 18)
            const view = createTemporaryObject(dayComponent, root, { viewModel: cal.viewModel })
            // (700 − 90) ÷ 600 is raised to 1.5, the half hour doubles it.
            compare(view.heightPerMinute, 3)
            compare(view.timeline.linesPerHour, 2)
            // Zoomed: the grid opens an hour before 12:30.
            tryCompare(view.timeline, "scrollOffset", (750 - 480 - 60) * 3)
            const title = findChild(view, "dayTitle")
            verify(title)
            compare(Array.from(title.children).filter(c => c.objectName === "dayTitleDivider").length, 3)
            // It opens on the selected day, today, three months after the past floor.
            compare(view.timeline.currentDate.getDate(), 2)
            compare(view.timeline.currentDate.getMonth(), 5)
            verify(title.head.highlighted)
            // The header height is measured once the frame is done.
            tryVerify(() => title.height > 80 && view.timeline.measuredHeaderHeight === title.height, 5000,
                      "the header's height is measured")
            verify(cal.viewModel.keys.dayTimeline === view.timeline)
        }

        function test_tilesAreWiredToTheViewModel() {
            const cal = calendar(2, "always_hour", [
                { id: 1, therapistId: 1, start: root.at(0, 9), minutes: 60 },
                { id: 2, therapistId: 1, start: root.at(0, 10), minutes: 60 },
                { id: 3, therapistId: 1, start: root.at(3, 9), minutes: 60, firstName: "Paul", lastName: "Wolf" },
                { id: 4, therapistId: 2, start: root.at(0, 8), minutes: 30, status: "completed" },
            ])
            const view = createTemporaryObject(weekComponent, root, { viewModel: cal.viewModel, highlightedAppointmentId: 3 })
            tryVerify(() => !!tile(view, 1) && !!tile(view, 2) && !!tile(view, 3))
            const of = id => { let t = tile(view, id); while (t && t.earliestStart === undefined) t = t.parent; return t }
            // Started appointments cycle their status, future ones don't.
            verify(of(1).statusCycleAction !== null)
            compare(of(3).statusCycleAction, null)
            // The 9:00 one ends where the 10:00 one starts: only their outer edges resize.
            verify(of(1).topEdgeResizable)
            verify(!of(1).bottomEdgeResizable)
            verify(!of(2).topEdgeResizable)
            verify(of(2).bottomEdgeResizable)
            compare(of(1).latestEnd.getTime(), root.at(0, 10).getTime())
            compare(of(2).earliestStart.getTime(), root.at(0, 10).getTime())
            verify(of(3).highlighted)
            verify(!of(1).highlighted)
            // The actions reach the view model with the appointment's id.
            failOnWarning(/incompatible arguments/)
            mouseClick(tile(view, 3))
            // The past Monday: two planned ones pending for the shown therapists, and the complete-all entry.
            const past = headOn(view, root.at(0, 0))
            compare(past.pendingCount, 2)
            verify(typeof past.markAllAction === "function")
            compare(typeof headOn(view, root.at(3, 0)).markAllAction, "object")
            verify(findChild(past, "pendingStatusLabel"))
        }

        // The tile under the real pointer shows its tooltip, in whichever day column it lies; the tiles
        // it left, in its column or another, show none.
        function test_theHoveredTileAcrossDayColumns() {
            const cal = calendar(5, "always_hour", [
                { id: 11, therapistId: 1, start: root.at(2, 9), minutes: 60, firstName: "Anna", lastName: "Koch" },
                { id: 12, therapistId: 2, start: root.at(2, 9), minutes: 60, firstName: "Jonas", lastName: "Becker" },
                { id: 13, therapistId: 1, start: root.at(3, 9), minutes: 60, firstName: "Paul", lastName: "Wolf" },
            ])
            const view = createTemporaryObject(weekComponent, root, { viewModel: cal.viewModel })
            tryVerify(() => !!tile(view, 11) && !!tile(view, 12) && !!tile(view, 13))
            waitForRendering(view)
            view.timeline.jumpScrollTo(0)
            const tip = id => findChild(tile(view, id), "tileTooltip")
            const shown = id => !!tip(id) && tip(id).open
            const ids = [11, 12, 13]
            const names = { 11: "Anna Koch", 12: "Jonas Becker", 13: "Paul Wolf" }
            compare(tile(view, 11).parent.size, "m")
            for (const id of [11, 12, 13, 11]) {
                const t = tile(view, id)
                mouseMove(t, t.width / 2, t.height / 2)
                tryVerify(() => shown(id), 10000, "tile " + id)
                compare(tip(id).rows[0].text, names[id])
                for (const other of ids.filter(o => o !== id)) verify(!shown(other), "tile " + other + " over " + id)
            }
            mouseMove(view, 20, view.height - 20)
            tryVerify(() => ids.every(id => !shown(id)))
        }

        function test_nineWeeksScrollTogether() {
            const cal = calendar(2, "always_half_hour", [
                { id: 1, therapistId: 1, start: root.at(0, 9), minutes: 60 },
                { id: 2, therapistId: 2, start: root.at(0, 9), minutes: 60 },
            ])
            tryVerify(() => cal.viewModel.state.appointmentDurationMinutes === 30)
            // The calendar selects a single therapist in this mode.
            cal.viewModel.setCalendarViewMode("weeks")
            tryVerify(() => cal.viewModel.state.selectedTherapists.length === 1)
            const view = createTemporaryObject(weeksComponent, root, { viewModel: cal.viewModel })
            tryVerify(() => !!view.weekViews[0] && !!view.weekViews[1] && !!view.weekViews[2])
            tryVerify(() => view.attached.length >= 3)
            // Only the first selected therapist; the block titles name Monday to Friday.
            compare(view.weekViews[0].therapists.length, 1)
            compare(view.weekViews[0].therapists[0].id, 1)
            verify(!!tile(view.weekViews[0], 1))
            verify(!tile(view.weekViews[0], 2))
            compare(findChild(view, "weekBlockTitle").text, "1.6. – 5.6.")
            const offset = i => view.weekViews[i].timeline.scrollOffset
            // Scrolling one week scrolls the others.
            view.weekViews[1].timeline.jumpScrollTo(300)
            compare(offset(1), 300)
            compare(offset(0), 300)
            compare(offset(2), 300)
            compare(view.sharedOffset, 300)
            // Within half a pixel the others stay where they are.
            view.weekViews[0].timeline.jumpScrollTo(300.4)
            compare(offset(1), 300)
            compare(view.sharedOffset, 300.4)
            view.weekViews[0].timeline.jumpScrollTo(302)
            compare(offset(1), 302)
            // A week built later starts at the shared offset.
            verify(!view.weekViews[8])
            view.strip.positionViewAtEnd()
            tryVerify(() => !!view.weekViews[8])
            tryCompare(view.weekViews[8].timeline, "scrollOffset", 302)
            compare(offset(8), 302)
            // The mode outlives the view model within a run: later tests start in the week mode.
            cal.viewModel.setCalendarViewMode("week")
        }
    }
}
