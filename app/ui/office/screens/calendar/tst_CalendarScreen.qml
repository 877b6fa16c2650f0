import QtQuick
import QtTest
import Halvex
import HalvexTest
import HalvexSamples

// The calendar screen over a real view model of a demo-like practice on Tuesday 2 June 2026, 12:30:
// its layouts by screen size, the control bar, the sidebar, the portrait layout and the drop zones.
Item {
    id: root
    width: 1600
    height: 1000

    DialogLayer {}
    TestClock { id: clock }

    Component { id: calendarComponent; SampleCalendar {} }
    Component { id: screenComponent; CalendarScreen { anchors.fill: parent } }
    Component { id: miniComponent; MiniCalendar { width: 264 } }
    Component { id: panelComponent; Rectangle { objectName: "fakeQuickView"; color: "white" } }

    TestCase {
        id: test
        name: "CalendarScreen"
        when: windowShown

        // The intro hint waits behind the gate except where a test opens it.
        function init() {
            AppointmentTileValues.isDraggingAppointment = false
            ToastOverlayModel.clear()
            OneTimeHints.block()
        }
        function cleanup() {
            OneTimeHints.release()
            AppointmentTileValues.isDraggingAppointment = false
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            clock.reset()
        }

        function calendar(therapists, preset, appointments) {
            const cal = createTemporaryObject(calendarComponent, root)
            cal.fixClock(new Date(2026, 5, 2, 12, 30))
            cal.setPractice(therapists, 30, preset || "always_half_hour", false)
            cal.setAppointments(appointments || [])
            cal.open()
            tryVerify(() => cal.viewModel.state.selectedTherapists.length === Math.min(therapists, 5))
            return cal
        }
        function screen(cal, w, h) {
            const s = createTemporaryObject(screenComponent, root, {
                viewModel: cal.viewModel, screenWidth: w || 1600, screenHeight: h || 1000 })
            tryVerify(() => s.viewModel.narrowLayout === s.narrow)
            return s
        }
        function visibleNamed(item, name) {
            const out = []
            const walk = it => {
                if (!it.visible) return
                if (it.objectName === name) out.push(it)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return out
        }
        function one(item, name) { return visibleNamed(item, name)[0] || null }
        function sameDay(a, b) {
            return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
        }
        function modes(s) {
            return ["day", "week", "weeks"].filter(m => one(s, "modeButton_" + m) !== null)
        }

        function test_quickViewIntroHintShowsOnceOnTheCard() {
            let reset = false
            OneTimeHints.resetAll().then(() => reset = true)
            tryVerify(() => reset)
            OneTimeHints.release()
            const cal = calendar(2)
            const s = screen(cal, 1600, 1000)
            const hint = one(s, "quickViewIntroHint")
            tryVerify(() => hint.shown, 10000)
            const bubble = findChild(root.Window.window.contentItem, "hintBubble")
            compare(bubble.title, "Schnellansicht")
            verify(bubble.text.startsWith("Shift+Klick oder Rechtsklick auf einen Termin öffnet die Schnellansicht"))
            hint.dismiss()
            let seen = false
            OneTimeHints.hasSeen("quick_view_intro").then(v => seen = v)
            tryVerify(() => seen)
            OneTimeHints.block()
        }

        function test_layoutFollowsTheBreakpoints_data() {
            return [
                { tag: "1250 wide", w: 1250, h: 900, layout: "calendarLandscapeLayout", modes: ["day", "week", "weeks"] },
                { tag: "1249 wide", w: 1249, h: 900, layout: "calendarPortraitLayout", modes: ["day", "week"] },
                { tag: "portrait", w: 1300, h: 1400, layout: "calendarPortraitLayout", modes: ["day", "week"] },
            ]
        }
        function test_layoutFollowsTheBreakpoints(data) {
            const cal = calendar(2)
            const s = screen(cal, data.w, data.h)
            tryVerify(() => one(s, data.layout) !== null)
            compare(modes(s), data.modes)
            compare(s.viewModel.narrowLayout, data.layout === "calendarPortraitLayout")
            // Labelled buttons from 900 on.
            compare(one(s, "modeButton_week").item.label, "Woche")
            compare(one(s, "calendarControlBar").onToday, true)
        }

        function test_nineWeeksFallBackToTheWeekInTheNarrowLayout() {
            const cal = calendar(2)
            const s = screen(cal, 1600, 1000)
            mouseClick(one(s, "modeButton_weeks"))
            tryVerify(() => s.viewModel.state.selectedViewMode === "weeks")
            tryVerify(() => one(s, "movariMultiWeekView") !== null)
            // The nine-week card runs to the right edge with a square top-right corner.
            const card = one(s, "calendarCard")
            verify(!card.roundRight)
            s.screenWidth = 1249
            // Drawn as the week view at once; the stored mode follows after the frame.
            verify(one(s, "movariMultiWeekView") === null)
            verify(one(s, "movariWeekView") !== null)
            tryVerify(() => s.viewModel.state.selectedViewMode === "week")
            verify(s.viewModel.narrowLayout)
            // Below 900 the mode buttons are icons, the nine-week one still missing.
            s.screenWidth = 850
            tryVerify(() => one(s, "modeButton_day") && one(s, "modeButton_day").item.label === undefined)
            compare(modes(s), ["day", "week"])
            compare(one(s, "modeButton_day").item.opacity, 100 / 255)
            compare(one(s, "modeButton_week").item.opacity, 1)
        }

        function test_arrowKeysPageUnlessAQuickViewIsOpen() {
            const cal = calendar(2)
            const s = screen(cal, 1600, 1000)
            const bar = one(s, "calendarControlBar")
            tryVerify(() => bar.activeFocus)
            keyClick(Qt.Key_Right)
            tryVerify(() => sameDay(s.viewModel.state.selectedDate, new Date(2026, 5, 9)))
            keyClick(Qt.Key_Left)
            tryVerify(() => sameDay(s.viewModel.state.selectedDate, new Date(2026, 5, 2)))
            // With a quick view open the keys leave the page alone; the on-screen arrows still page.
            s.quickViewPanel = panelComponent
            tryVerify(() => one(s, "fakeQuickView") !== null)
            bar.forceActiveFocus()
            keyClick(Qt.Key_Right)
            wait(50)
            verify(sameDay(s.viewModel.state.selectedDate, new Date(2026, 5, 2)))
            mouseClick(one(s, "nextPageButton"))
            tryVerify(() => sameDay(s.viewModel.state.selectedDate, new Date(2026, 5, 9)))
        }

        function test_quickViewPanelSitsAwayFromTheTappedTile() {
            const cal = calendar(2)
            const s = screen(cal, 1600, 1000)
            s.quickViewPanel = panelComponent
            const area = one(s, "calendarArea")
            tryVerify(() => one(s, "fakeQuickView") !== null)
            const slot = one(s, "quickViewPanelSlot")
            fuzzyCompare(slot.width, area.width * 0.4, 0.5)
            // Before any tap: at the right edge.
            compare(slot.x + slot.width, area.width - 4)
            s.quickViewAnchorX = 1600 - area.width / 2 + 1
            tryCompare(slot, "x", 4)
            s.quickViewAnchorX = 1600 - area.width / 2
            tryCompare(slot, "x", area.width - 4 - slot.width)
        }

        function test_typingInTheSearchFieldReachesTheField() {
            const cal = calendar(2)
            const s = screen(cal, 1600, 1000)
            const field = one(s, "sideBarSearchField")
            tryVerify(() => one(s, "calendarControlBar").activeFocus)
            field.input.forceActiveFocus()
            tryVerify(() => field.input.activeFocus)
            keyClick(Qt.Key_K)
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_C)
            tryCompare(s.viewModel.searchController, "text", "kco")
            compare(s.viewModel.state.filterText, "kco")
            // The arrow key moved the cursor, not the calendar.
            verify(sameDay(s.viewModel.state.selectedDate, new Date(2026, 5, 2)))
        }

        function test_todayButtonAndTodayRequest() {
            const cal = calendar(2)
            const s = screen(cal, 1600, 1000)
            const bar = one(s, "calendarControlBar")
            compare(bar.todayLabel, "Heute")
            mouseClick(one(s, "nextPageButton"))
            tryCompare(bar, "onToday", false)
            compare(one(s, "todayButton").label, "Heute")
            // F4 anywhere: the day view on today.
            const switcher = one(s, "calendarViewSwitcher")
            AppValues.requestCalendarToday()
            tryVerify(() => s.viewModel.state.selectedViewMode === "day")
            tryCompare(switcher, "effectiveMode", "day")
            tryVerify(() => one(s, "calendarDayView") !== null)
            const dayTimeline = one(s, "dayTimeline")
            tryVerify(() => sameDay(dayTimeline.currentDate, new Date(2026, 5, 2)))
            verify(sameDay(s.viewModel.state.selectedDate, new Date(2026, 5, 2)))
            tryCompare(bar, "onToday", true)
            compare(bar.title, DateTimeFormatting.formattedDateLong(new Date(2026, 5, 2)))
            // The mode outlives the view model: the next calendar opens on the week again.
            s.viewModel.setCalendarViewMode("week")
        }

        // The day and nine-week views load when first shown, with the view model from their creation on,
        // and follow the switcher afterwards; back on the week, the week view shows again.
        function test_theDayAndNineWeekViewsLoadWhenShownAndFollowTheSwitcher() {
            const cal = calendar(2)
            const s = screen(cal, 1600, 1000)
            const switcher = one(s, "calendarViewSwitcher")
            verify(one(s, "calendarDayView") === null)
            s.viewModel.setCalendarViewMode("day")
            tryVerify(() => switcher.view && switcher.view.objectName === "calendarDayView")
            const day = switcher.view
            compare(day.viewModel, s.viewModel)
            verify(s.viewModel.keys.dayTimeline === day.timeline)
            switcher.highlightedAppointmentId = "termin-1"
            compare(day.highlightedAppointmentId, "termin-1")

            s.viewModel.setCalendarViewMode("weeks")
            tryVerify(() => switcher.view && switcher.view.objectName === "movariMultiWeekView")
            compare(switcher.view.viewModel, s.viewModel)
            compare(switcher.view.highlightedAppointmentId, "termin-1")
            tryVerify(() => visibleNamed(switcher.view, "weekBlock").length > 0)

            s.viewModel.setCalendarViewMode("week")
            tryVerify(() => switcher.view && switcher.view.objectName === "movariWeekView")
            compare(switcher.view.highlightedAppointmentId, "termin-1")
        }

        function test_todayButtonOnASaturdayWithWeekendsHidden() {
            const cal = createTemporaryObject(calendarComponent, root)
            cal.fixClock(new Date(2026, 5, 6, 10, 0))
            cal.setPractice(2, 30, "always_half_hour", false)
            cal.open()
            const s = screen(cal, 1600, 1000)
            const bar = one(s, "calendarControlBar")
            compare(bar.todayLabel, "Wochenstart")
            // The calendar opened on the coming Monday, which counts as today.
            verify(sameDay(s.viewModel.state.selectedDate, new Date(2026, 5, 8)))
            compare(bar.onToday, true)
        }

        // The arrows page their own grid; the view model's jumps move the grid of the shown mini
        // calendar, also of one that got its view model after it was made.
        function test_theMiniCalendarsGridIsTheOneTheViewModelMoves() {
            const cal = calendar(2)
            const s = screen(cal, 1600, 1000)
            const mini = one(s, "miniCalendar")
            compare(s.viewModel.keys.monthGrid, mini.grid)
            s.viewModel.keys.monthGrid = null
            mouseClick(one(mini, "miniNextMonth"))
            tryCompare(mini, "title", "Juli 2026")
            mouseClick(one(mini, "miniPreviousMonth"))
            tryCompare(mini, "title", "Juni 2026")

            const late = createTemporaryObject(miniComponent, root)
            compare(s.viewModel.keys.monthGrid, null)
            late.viewModel = s.viewModel
            compare(s.viewModel.keys.monthGrid, late.grid)
            late.visible = false
            mini.visible = false
            mini.visible = true
            compare(s.viewModel.keys.monthGrid, mini.grid)
            s.viewModel.jumpToDate(new Date(2026, 8, 10))
            tryCompare(mini, "title", "September 2026")
        }

        function test_miniCalendarPagesAndPicksADate() {
            const cal = calendar(2)
            const s = screen(cal, 1600, 1000)
            const mini = one(s, "miniCalendar")
            compare(mini.title, "Juni 2026")
            // Five columns without weekends; neighbouring days at half alpha.
            compare(mini.grid.columns, 5)
            mouseClick(one(mini, "miniNextMonth"))
            tryCompare(mini, "title", "Juli 2026")
            tryVerify(() => s.viewModel.state.selectedDateInPicker !== undefined
                      && s.viewModel.state.selectedDateInPicker.getMonth() === 6)
            verify(sameDay(s.viewModel.state.selectedDate, new Date(2026, 5, 2)))
            // The picker starts at the selected date, not at the shown month.
            mouseClick(one(mini, "miniTitle"))
            tryCompare(DialogHost, "openCount", 1)
            const p = findChild(root, "themedDatePicker")
            compare(p.selectedDay, DatePicking.dayFor(2026, 6, 2))
            p.input.selectAll()
            p.input.text = "15.07.2026"
            mouseClick(findChild(p, "datePickerOk"))
            tryCompare(DialogHost, "openCount", 0)
            tryVerify(() => sameDay(s.viewModel.state.selectedDate, new Date(2026, 6, 15)))
            // A day of the next month, at half alpha, still jumps there.
            tryCompare(mini, "title", "Juli 2026")
            const days = visibleNamed(mini, "dayCircleMini").filter(d => !d.isInMonth && d.date.getMonth() === 5)
            verify(days.length > 0)
            compare(days[0].alpha, 128 / 255)
            mouseClick(days[0])
            tryVerify(() => sameDay(s.viewModel.state.selectedDate, days[0].date))
        }

        // Today's circle is primary, the selected day has the ring; a tap on a day selects it and moves
        // the ring there, a tap between the circles does nothing.
        function test_miniCalendarMarksTodayAndTheSelectedDayAndATapSelectsADay() {
            const cal = calendar(2)
            const s = screen(cal, 1600, 1000)
            const mini = one(s, "miniCalendar")
            tryVerify(() => visibleNamed(mini, "dayCircleMini").length >= 20)
            const dayOf = d => visibleNamed(mini, "dayCircleMini").filter(c => c.isInMonth && c.date.getDate() === d)[0]
            const circle = d => findChild(dayOf(d), "dayCircle")
            verify(dayOf(2).isToday)
            compare(circle(2).color, ThemeHelpers.primaryColor)
            compare(circle(3).color, ThemeHelpers.secondaryColor)
            compare(findChild(dayOf(2), "dayNumber").text, "2")
            tryCompare(circle(2).border, "width", 1.5)
            compare(circle(3).border.width, 0)

            const area = one(mini, "miniDayArea")
            const gap = area.mapFromItem(dayOf(10), 0, 0)
            mouseClick(area, gap.x + 1, gap.y + 1)
            verify(sameDay(s.viewModel.state.selectedDate, new Date(2026, 5, 2)))

            mouseClick(circle(10))
            tryVerify(() => sameDay(s.viewModel.state.selectedDate, new Date(2026, 5, 10)))
            tryCompare(circle(10).border, "width", 1.5)
            tryCompare(circle(2).border, "width", 0)
            verify(dayOf(10).selected && !dayOf(2).selected)
            compare(circle(2).color, ThemeHelpers.primaryColor)
        }

        function test_therapistChips() {
            const single = calendar(1)
            const s1 = screen(single, 1600, 1000)
            verify(one(s1, "therapistChips") === null)
            s1.destroy()

            const cal = calendar(3)
            cal.setTherapistProfile(1, "physiotherapist,heilpraktiker,sport_therapist", "female")
            cal.setTherapistProfile(2, "physiotherapist", "")
            const s = screen(cal, 1600, 1000)
            tryVerify(() => visibleNamed(s, "selectableTherapist").length === 3)
            const chips = visibleNamed(s, "selectableTherapist")
            compare(chips.map(c => c.selected), [true, true, true])
            const icons = c => Array.from(visibleNamed(c, "chipRoles")[0].children).filter(i => i.objectName.startsWith("roleIcon_"))
            compare(icons(chips[0]).map(i => i.objectName),
                    ["roleIcon_physiotherapist", "roleIcon_sportTherapist", "roleIcon_heilpraktiker"])
            compare(icons(chips[0]).map(i => i.message), [
                "Physiotherapeutin — Physiotherapie & Krankengymnastik",
                "Sporttherapeutin — Reha-Training & Prävention",
                "Heilpraktikerin — Heilpraktiker-Leistungen (GebüH/GOÄ)"])
            compare(icons(chips[1]).map(i => i.message), ["Physiotherapeut — Physiotherapie & Krankengymnastik"])
            compare(icons(chips[2]).length, 0)
            // A tap on a selected chip removes its therapist, on an unselected one adds it.
            mouseClick(chips[1])
            tryVerify(() => s.viewModel.state.selectedTherapists.map(t => t.id).indexOf(2) < 0)
            tryCompare(chips[1], "selected", false)
            mouseClick(chips[1])
            tryVerify(() => s.viewModel.state.selectedTherapists.map(t => t.id).indexOf(2) >= 0)
            // The portrait row shows the names alone.
            s.screenWidth = 1000
            tryVerify(() => one(s, "therapistChipRow") !== null)
            tryVerify(() => visibleNamed(one(s, "therapistChipRow"), "selectableTherapist").length === 3)
            const row = visibleNamed(one(s, "therapistChipRow"), "selectableTherapist")
            compare(icons(row[0]).length, 0)
        }

        function test_sideBarShortcutsAndCounts() {
            const cal = calendar(2)
            const s = screen(cal, 1600, 1000)
            const side = one(s, "calendarSideBar")
            compare(side.width, 280)
            verify(one(side, "waitlistBadge") === null)
            compare(one(side, "waitlistButton").surface.fill, "#00000000")
            verify(one(side, "openRequestsCard") === null)
            side.waitlistCount = 3
            side.openRequestCount = 1
            tryVerify(() => one(side, "waitlistBadge") !== null)
            compare(one(side, "waitlistBadgeText").text, "3")
            compare(one(side, "waitlistButton").surface.fill, ThemeHelpers.primaryColor)
            compare(one(side, "openRequestsText").text, "1 offene Terminanfrage")
            side.openRequestCount = 2
            compare(one(side, "openRequestsText").text, "2 offene Terminanfragen")
            // No weekend switch for a practice that hides weekends.
            verify(one(side, "weekendSwitchRow") === null)
        }

        function test_portraitToolbarHidesAtTheEndOfTheScroll() {
            const cal = calendar(2, "always_15_minutes")
            const s = screen(cal, 800, 1000)
            const layout = one(s, "calendarPortraitLayout")
            tryVerify(() => layout.switcher.view && layout.switcher.view.timeline.maxScrollOffset > 0)
            const t = layout.switcher.view.timeline
            compare(layout.toolbarHidden, false)
            t.jumpScrollTo(t.maxScrollOffset)
            tryCompare(layout, "toolbarHidden", true)
            const toolbar = layout.toolbar
            verify(!toolbar.enabled)
            tryCompare(toolbar, "y", toolbar.parent.height + 0.5 * toolbar.height)
            t.jumpScrollTo(t.maxScrollOffset - 4)
            wait(20)
            compare(layout.toolbarHidden, true)
            t.jumpScrollTo(t.maxScrollOffset - 5)
            tryCompare(layout, "toolbarHidden", false)
            // A page change is no vertical scroll.
            layout._onCalendarScroll(100, 100, false)
            compare(layout.toolbarHidden, false)
        }

        function test_portraitMiniCalendarFoldsOutAndSwipesShut() {
            const cal = calendar(2)
            const s = screen(cal, 800, 1000)
            const layout = one(s, "calendarPortraitLayout")
            compare(layout.foldOut.height, 0)
            mouseClick(one(s, "expandButton"))
            tryVerify(() => s.viewModel.state.topBarExpanded === true)
            tryVerify(() => layout.foldOut.height > 250)
            const panel = layout.foldOut
            // A slow upward drag beside the month keeps it open.
            mousePress(panel, 20, 200)
            for (let i = 1; i <= 10; ++i) mouseMove(panel, 20, 200 - 6 * i, 60, Qt.LeftButton)
            mouseRelease(panel, 20, 140, Qt.LeftButton, Qt.NoModifier, 60)
            wait(50)
            compare(s.viewModel.state.topBarExpanded, true)
            // A quick upward swipe folds it in.
            mousePress(panel, 20, 200)
            for (let i = 1; i <= 6; ++i) mouseMove(panel, 20, 200 - 25 * i, 5, Qt.LeftButton)
            mouseRelease(panel, 20, 50, Qt.LeftButton, Qt.NoModifier, 5)
            tryVerify(() => s.viewModel.state.topBarExpanded === false)
            tryCompare(layout.foldOut, "height", 0)
        }

        function test_quickViewOpensFromATileAndWalksWithTheArrowKeys() {
            // Anna Koch's prescription: two with Katrin on Wednesday, one with Daniel, one on Thursday.
            const anna = (id, therapistId, day, hour, minute) => ({
                id: id, therapistId: therapistId, start: new Date(2026, 5, day, hour, minute), minutes: 30,
                firstName: "Anna", lastName: "Koch", patientId: 7, prescriptionId: 40 })
            const cal = calendar(2, "always_half_hour", [anna(21, 1, 3, 9, 0), anna(22, 1, 3, 10, 0),
                                                          anna(23, 2, 3, 9, 30), anna(24, 1, 4, 11, 0)])
            const s = screen(cal, 1600, 1000)
            const tile = id => findChild(s, "appointment_" + id)
            tryVerify(() => tile(22) !== null && tile(22).visible)
            waitForRendering(s)
            // The tile's own secondary action (Shift+click and right click reach it, see EventAppointment).
            let owner = tile(22)
            while (owner && typeof owner.secondaryAction !== "function") owner = owner.parent
            owner.secondaryAction()
            tryVerify(() => one(s, "quickViewPanel") !== null)
            const panel = one(s, "quickViewPanel")
            const dismissals = createTemporaryQmlObject(
                "import QtTest; import Halvex; SignalSpy { target: AppointmentTileValues; signalName: \"tooltipsDismissed\" }", root)
            compare(findChild(panel, "quickViewTitle").text, "Anna Koch")
            verify(findChild(panel, "quickViewSummary").text.endsWith("4 von 10 Terminen"))
            compare(s.quickViewAppointmentId, 22)
            // Up within Katrin's column, right to Daniel's 09:30, right again to Thursday.
            keyClick(Qt.Key_Up)
            tryCompare(s, "quickViewAppointmentId", 21)
            // The tile left behind keeps no tooltip over the panel.
            verify(dismissals.count >= 1)
            keyClick(Qt.Key_Right)
            tryCompare(s, "quickViewAppointmentId", 23)
            keyClick(Qt.Key_Right)
            tryCompare(s, "quickViewAppointmentId", 24)
            verify(sameDay(s.viewModel.state.selectedDate, new Date(2026, 5, 4)))
            // The week stays: the arrows were the quick view's, not the control bar's.
            verify(one(s, "quickViewPanel") !== null)
            keyClick(Qt.Key_Escape)
            tryVerify(() => one(s, "quickViewPanel") === null)
            compare(s.quickViewAppointmentId, null)
        }

        function test_dropZonesSlideInOnlyDuringADrag() {
            const cal = calendar(2, "always_hour", [
                { id: 11, therapistId: 1, start: new Date(2026, 5, 3, 10, 0), minutes: 60, firstName: "Anna", lastName: "Koch" },
            ])
            const s = screen(cal, 1600, 1000)
            const zones = findChild(s, "calendarCancelDropZone")
            const abort = zones.abortZone, cancel = zones.cancelZone
            compare(abort.label, "Abbrechen")
            compare(cancel.label, "Absagen")
            compare(findChild(cancel, "dropZoneFace").y, -64)
            verify(!cancel.enabled)
            fuzzyCompare(abort.width, cancel.width, 1)

            const tile = () => findChild(s, "appointment_11")
            tryVerify(() => tile() !== null && tile().visible)
            waitForRendering(s)
            // Drags the tile to a point of the screen and drops it there.
            const dragTo = (x, y) => {
                const t = tile()
                const from = t.mapToItem(root, t.width / 2, t.height / 2)
                mouseMove(root, from.x, from.y)
                mousePress(root, from.x, from.y)
                for (let i = 1; i <= 4; ++i) mouseMove(root, from.x + 3 * i, from.y, 5, Qt.LeftButton)
                for (let i = 1; i <= 20; ++i)
                    mouseMove(root, from.x + (x - from.x) * i / 20, from.y + (y - from.y) * i / 20, 5, Qt.LeftButton)
                tryCompare(findChild(cancel, "dropZoneFace"), "y", 0)
                verify(cancel.enabled)
                return () => mouseRelease(root, x, y)
            }
            // Over "Abbrechen": highlighted in the primary colour; the drop changes nothing.
            let release = dragTo(abort.width / 2, 32)
            tryCompare(abort, "active", true)
            release()
            compare(AppointmentTileValues.isDraggingAppointment, false)
            tryCompare(findChild(cancel, "dropZoneFace"), "y", -64)
            wait(50)
            compare(ToastOverlayModel.count, 0)
            verify(tile() !== null)
            // Over "Absagen": the view model's cancel runs with its guards (this practice grants no rights).
            release = dragTo(abort.width + cancel.width / 2, 32)
            tryCompare(cancel, "active", true)
            release()
            tryCompare(ToastOverlayModel, "count", 1)
            compare(AppointmentTileValues.isDraggingAppointment, false)
        }
    }
}
