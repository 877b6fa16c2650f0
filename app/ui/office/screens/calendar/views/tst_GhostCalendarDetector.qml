import QtQuick
import QtTest
import Halvex
import HalvexSamples

// The slot layer of one day column over a real calendar view model of the demo-like practice
// (Katrin Engel and Daniel Brückner, Monday to Friday 8 to 18, 30-minute grid and default length),
// on Tuesday 2 June 2026; Thursday 4 June is Corpus Christi in Freiburg. One minute is one pixel
// from 07:00, each therapist's sub-column 200 pixels wide.
Item {
    id: root
    width: 800
    height: 760

    property var calls: []
    function record(name, args) { calls = calls.concat([{ name: name, args: Array.prototype.slice.call(args) }]) }
    function at(day, hour, minute) { return new Date(2026, 5, day, hour, minute || 0) }
    function yOf(hour, minute) { return (hour - 7) * 60 + (minute || 0) + 5 }

    DialogLayer {}

    Component { id: calendarComponent; SampleCalendar {} }
    Component {
        id: layerComponent
        GhostCalendarDetector {
            width: 400
            height: 660
            heightPerMinute: 1
            openingHour: 7
            slotLength: 30
            appointmentDurationMinutes: 30
            therapistIds: [2, 1]
            createAppointmentAction: function() { root.record("appointment", arguments) }
            createBlockerAction: function() { root.record("blocker", arguments) }
            createAbsenceAction: function() { root.record("absence", arguments) }
            rescheduleAction: function() { root.record("reschedule", arguments) }
        }
    }
    Component { id: weekComponent; MovariWeekView { width: 1400; height: 700 } }

    TestCase {
        id: test
        name: "GhostCalendarDetector"
        when: windowShown

        function init() {
            root.calls = []
            ToastOverlayModel.clear()
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            AppointmentTileValues.isDraggingAppointment = false
        }

        function calendar(appointments, setup) {
            const cal = createTemporaryObject(calendarComponent, root)
            cal.fixClock(new Date(2026, 5, 2, 7, 30))
            cal.setPractice(2, 30, "always_half_hour", false)
            cal.setAppointments(appointments || [])
            if (setup) setup(cal)
            cal.open()
            tryVerify(() => cal.viewModel.state.selectedTherapists.length === 2)
            tryVerify(() => cal.viewModel.state.slotLength === 30)
            return cal
        }
        function layerOn(cal, day) {
            const l = createTemporaryObject(layerComponent, root, { viewModel: cal.viewModel, date: root.at(day || 2, 0) })
            tryVerify(() => l.model.therapistCount === 2)
            tryVerify(() => l.model.backgroundRevision > 0)
            return l
        }
        function dialog() {
            tryCompare(DialogHost, "openCount", 1)
            const layer = findChild(root, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            wait(30)
            return scrim.contentHolder.children[0]
        }
        function topDialog() {
            const layer = findChild(root, "dialogLayer")
            if (!layer || layer.children.length === 0 || DialogHost.openCount === 0) return null
            const scrim = layer.children[layer.children.length - 1]
            return scrim.contentHolder && scrim.contentHolder.children.length > 0 ? scrim.contentHolder.children[0] : null
        }
        function press(d, name) {
            const b = findChild(d, name)
            verify(b, name)
            b.pressAction()
        }
        function names() { return root.calls.map(c => c.name) }
        // The font family of a button's icon glyph.
        function iconFamily(d, name) {
            const walk = item => {
                if (item.codePoint !== undefined && item.codePoint > 0) return item.font.family
                for (let i = 0; i < item.children.length; ++i) {
                    const f = walk(item.children[i])
                    if (f) return f
                }
                return ""
            }
            return walk(findChild(d, name))
        }
        function sameTime(a, b) { return a.getTime() === b.getTime() }

        function test_dragSizesTheAppointmentAndTheFollowingTapIsSwallowed() {
            const l = layerOn(calendar([{ id: 11, therapistId: 1, start: root.at(2, 11), minutes: 30 }]))
            mousePress(l, 50, root.yOf(9), Qt.LeftButton)
            mouseMove(l, 50, root.yOf(9, 40), -1, Qt.LeftButton)
            const ghost = findChild(l, "createGhost")
            verify(ghost.visible)
            compare(findChild(ghost, "ghostText").text, "09:00 – 10:00\n60 Min.")
            compare(l.model.cursorShape, Qt.SizeVerCursor)
            // Up beyond the start keeps the default length; far down stops at the next appointment.
            mouseMove(l, 50, root.yOf(8), -1, Qt.LeftButton)
            compare(findChild(ghost, "ghostText").text, "09:00 – 09:30\n30 Min.")
            mouseMove(l, 50, root.yOf(15), -1, Qt.LeftButton)
            compare(findChild(ghost, "ghostText").text, "09:00 – 11:00\n120 Min.")
            mouseRelease(l, 50, root.yOf(15), Qt.LeftButton)
            compare(names(), ["appointment"])
            verify(sameTime(root.calls[0].args[0], root.at(2, 9)))
            compare(root.calls[0].args[1], 1)
            compare(root.calls[0].args[2], 120)
            verify(!ghost.visible)
            // Releasing in the start cell gives the default length; the click after it is swallowed.
            mouseClick(l, 250, root.yOf(13, 10))
            compare(names(), ["appointment", "appointment"])
            compare(root.calls[1].args[1], 2)
            compare(root.calls[1].args[2], 30)
            verify(sameTime(root.calls[1].args[0], root.at(2, 13)))
            compare(DialogHost.openCount, 0)
        }

        function test_pressOnATakenCellDoesNothingAndATouchTapActivates() {
            const l = layerOn(calendar([{ id: 11, therapistId: 1, start: root.at(2, 9), minutes: 30 }]))
            mouseClick(l, 50, root.yOf(9))
            mouseClick(l, 50, root.yOf(9), Qt.RightButton)
            compare(names(), [])
            compare(DialogHost.openCount, 0)
            const touch = touchEvent(l)
            touch.press(0, l, 50, root.yOf(10)).commit()
            touch.release(0, l, 50, root.yOf(10)).commit()
            tryVerify(() => root.calls.length === 1)
            compare(root.calls[0].args[2], 30)
            verify(sameTime(root.calls[0].args[0], root.at(2, 10)))
        }

        function test_hoverGhostShowsTheTherapistOrTheReason() {
            const l = layerOn(calendar([{ id: 11, therapistId: 1, start: root.at(2, 9), minutes: 30 }]))
            const ghost = findChild(l, "hoverGhost")
            // Hover as the layer's pointer area reports it.
            l.model.hover(250, root.yOf(10), 0)
            verify(ghost.visible)
            compare(findChild(ghost, "ghostText").text, "Daniel Brückner")
            compare(ghost.x, 200)
            compare(ghost.height, 30)
            compare(l.model.cursorShape, Qt.PointingHandCursor)
            l.model.hover(50, root.yOf(7), 0)
            compare(findChild(ghost, "ghostText").text, "Keine Arbeitszeit")
            verify(l.model.hoverGhost.grey)
            // Over an appointment: no ghost and the forbidden cursor.
            l.model.hover(50, root.yOf(9), 0)
            verify(!ghost.visible)
            compare(l.model.cursorShape, Qt.ForbiddenCursor)
            l.model.leave()
            verify(!ghost.visible)
        }

        function test_rightClickChooserAndItsChoices() {
            const l = layerOn(calendar())
            mouseClick(l, 50, root.yOf(10), Qt.RightButton)
            let d = dialog()
            compare(d.title, "Neu erstellen")
            compare(findChild(d, "slotActionLine").text, "Katrin Engel · 02.06.2026, 10:00 – 10:30 Uhr")
            compare(iconFamily(d, "slotActionPatientAppointment"), ThemeHelpers.roundedIconFontFamily)
            compare(iconFamily(d, "slotActionBlocker"), ThemeHelpers.iconFontFamily)
            press(d, "slotActionPatientAppointment")
            tryVerify(() => root.calls.length === 1)
            compare(names(), ["appointment"])
            compare(root.calls[0].args[2], 30)
            tryCompare(DialogHost, "openCount", 0)

            // Outside working hours: a blocker goes straight on, a patient appointment asks first.
            mouseClick(l, 50, root.yOf(7), Qt.RightButton)
            press(dialog(), "slotActionBlocker")
            tryVerify(() => root.calls.length === 2)
            compare(root.calls[1].name, "blocker")
            tryCompare(DialogHost, "openCount", 0)
            mouseClick(l, 50, root.yOf(7), Qt.RightButton)
            press(dialog(), "slotActionPatientAppointment")
            tryVerify(() => !!topDialog() && topDialog().title === "Keine Arbeitszeit")
            d = topDialog()
            compare(findChild(d, "slotConfirmMessage").text,
                    "Katrin Engel hat zu dieser Zeit keine Arbeitszeit. Möchtest du trotzdem einen Termin erstellen?")
            compare(d.confirmButton.label, "Trotzdem erstellen")
            d.confirmButton.pressAction()
            tryVerify(() => root.calls.length === 3)
            compare(root.calls[2].name, "appointment")
            tryCompare(DialogHost, "openCount", 0)

            // "Abbrechen" changes nothing.
            mouseClick(l, 50, root.yOf(10), Qt.RightButton)
            press(dialog(), "slotActionCancel")
            tryCompare(DialogHost, "openCount", 0)
            compare(root.calls.length, 3)
        }

        function test_controlDragThenAbsenceGetsStartAndEnd() {
            const l = layerOn(calendar())
            mousePress(l, 50, root.yOf(14), Qt.LeftButton, Qt.ControlModifier)
            mouseMove(l, 50, root.yOf(14, 35), -1, Qt.LeftButton, Qt.ControlModifier)
            mouseRelease(l, 50, root.yOf(14, 35), Qt.LeftButton, Qt.ControlModifier)
            const d = dialog()
            compare(findChild(d, "slotActionLine").text, "Katrin Engel · 02.06.2026, 14:00 – 15:00 Uhr")
            press(d, "slotActionAbsence")
            tryVerify(() => root.calls.length === 1)
            compare(root.calls[0].name, "absence")
            verify(sameTime(root.calls[0].args[0], root.at(2, 14)))
            verify(sameTime(root.calls[0].args[1], root.at(2, 15)))
            compare(root.calls[0].args[2], 1)
        }

        function test_holidayAsksWithTheReason() {
            const l = layerOn(calendar(), 4)
            verify(l.model.isHoliday)
            mouseClick(l, 50, root.yOf(9))
            const d = dialog()
            compare(d.title, "Keine Arbeitszeit")
            compare(findChild(d, "slotConfirmMessage").text,
                    "Katrin Engel ist zu dieser Zeit nicht verfügbar (Feiertag). Möchtest du trotzdem einen Termin erstellen?")
            d.cancelButton.pressAction()
            tryCompare(DialogHost, "openCount", 0)
            compare(root.calls.length, 0)
        }

        function test_meetingDialogEvenWithTheModifier() {
            const l = layerOn(calendar([], cal => cal.addMeeting(1, 12, 13, "Teambesprechung", root.at(1, 9))))
            mouseClick(l, 250, root.yOf(12), Qt.LeftButton, Qt.ControlModifier)
            const d = dialog()
            compare(d.title, "Meeting")
            compare(findChild(d, "slotMeetingMessage").text, "Daniel Brückner ist zu dieser Zeit nicht verfügbar (Teambesprechung).")
            compare(iconFamily(d, "slotMeetingCreate"), ThemeHelpers.roundedIconFontFamily)
            compare(iconFamily(d, "slotMeetingManage"), ThemeHelpers.roundedIconFontFamily)
            press(d, "slotMeetingCreate")
            tryVerify(() => root.calls.length === 1)
            compare(root.calls[0].args[1], 2)
        }

        function test_absenceShowsTheBlockedToastAndNoHoursPromptTheSetUp() {
            const l = layerOn(calendar([], cal => {
                cal.addAbsence(1, root.at(2, 10), root.at(2, 11), "Urlaub")
                cal.setWorkingHours(2, [])
            }))
            mouseClick(l, 50, root.yOf(10, 15))
            wait(50)
            compare(DialogHost.openCount, 0)
            compare(root.calls.length, 0)
            tryCompare(ToastOverlayModel, "count", 1)
            l.model.hover(50, root.yOf(10, 15), 0)
            compare(l.model.cursorShape, Qt.ForbiddenCursor)
            l.model.leave()

            mouseClick(l, 250, root.yOf(10))
            const d = dialog()
            compare(d.title, "Noch keine Arbeitszeiten")
            compare(findChild(d, "slotConfirmMessage").text,
                    "Für Daniel Brückner müssen erst Arbeitszeiten angelegt werden, bevor Termine geplant werden können.")
            compare(d.confirmButton.label, "OK")
        }

        // The backgrounds repaint for what they show: changed working hours and a narrower column show at
        // once with nothing left of the picture before; new appointments leave them as they were.
        function test_backgroundsRepaintWhenWhatTheyShowChanges() {
            const cal = calendar()
            const l = layerOn(cal)
            const painter = findChild(l, "slotBackgrounds")
            tryVerify(() => painter.paintCount > 0)
            waitForRendering(l)
            const rgb = (img, x, y) => [img.red(x, y), img.green(x, y), img.blue(x, y)].join(",")
            let img = grabImage(l)
            const open1 = rgb(img, 100, root.yOf(9)), open2 = rgb(img, 300, root.yOf(9))
            const closed = rgb(img, 100, root.yOf(7, 30))
            verify(open1 !== closed && open2 !== closed && open1 !== open2)

            const paints = painter.paintCount
            const revision = l.model.backgroundRevision
            cal.setAppointments([{ id: 11, therapistId: 1, start: root.at(2, 15), minutes: 30 }])
            tryVerify(() => l.model.backgroundRevision > revision)
            waitForRendering(l)
            compare(painter.paintCount, paints)

            cal.setWorkingHours(1, [{ weekday: 1, from: 10, to: 12 }])
            tryVerify(() => painter.paintCount > paints)
            waitForRendering(l)
            img = grabImage(l)
            compare(rgb(img, 100, root.yOf(9)), closed)
            compare(rgb(img, 100, root.yOf(11)), open1)
            compare(rgb(img, 300, root.yOf(9)), open2)

            const before = painter.paintCount
            l.width = 300
            tryVerify(() => painter.paintCount > before)
            waitForRendering(l)
            img = grabImage(l)
            compare(img.width, 300)
            compare(rgb(img, 170, root.yOf(9)), open2)
            compare(rgb(img, 100, root.yOf(9)), closed)
            compare(rgb(img, 100, root.yOf(11)), open1)
        }

        function test_dropMovesOnlyWithoutConflict() {
            const cal = calendar([
                { id: 11, therapistId: 1, start: root.at(2, 9), minutes: 30 },
                { id: 21, therapistId: 2, start: root.at(2, 10), minutes: 60 },
            ])
            const view = createTemporaryObject(weekComponent, root, { viewModel: cal.viewModel, therapists: [{ id: 1 }, { id: 2 }] })
            tryVerify(() => !!findChild(view, "appointment_11"))
            waitForRendering(view)
            const tile = findChild(view, "appointment_11").parent
            const layers = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName === "ghostCalendarDetector") layers.push(c)
                    walk(c)
                }
            }
            walk(view)
            const tuesday = layers.find(x => x.date.getDate() === 2 && x.visible)
            verify(tuesday)
            root.calls = []
            const m = tuesday.model
            const hpm = tuesday.model.heightPerMinute
            const half = tuesday.width / 2
            // Onto Daniel's appointment: a grey ghost and no move.
            m.dragMove(tile.appointment, half + 5, (10 * 60 + 15 - m.openingHour * 60) * hpm + 1, 0)
            verify(m.dragGhost.shown)
            verify(m.dragGhost.conflict)
            m.drop()
            compare(root.calls.length, 0)
            verify(!m.dragGhost.shown)
            // Into Daniel's free time at 12:00: moved there.
            tuesday.rescheduleAction = function() { root.record("reschedule", arguments) }
            m.dragMove(tile.appointment, half + 5, (12 * 60 - m.openingHour * 60) * hpm + 1, 0)
            verify(!m.dragGhost.conflict)
            m.drop()
            compare(names(), ["reschedule"])
            compare(root.calls[0].args[0], 11)
            verify(sameTime(root.calls[0].args[1], root.at(2, 12)))
            compare(root.calls[0].args[2], 2)
        }

        function test_modifierOverANoShowStepsTheTileAside() {
            // Earlier tests clicked with Control held: a plain move gives the application the
            // keyboard state of no modifier before the layers read it.
            mouseMove(root, 1, 1)
            const cal = calendar([{ id: 11, therapistId: 1, start: root.at(2, 9), minutes: 30, status: "didNotShowUp" }])
            const view = createTemporaryObject(weekComponent, root, { viewModel: cal.viewModel, therapists: [{ id: 1 }, { id: 2 }] })
            tryVerify(() => !!findChild(view, "appointment_11"))
            waitForRendering(view)
            const tile = findChild(view, "appointment_11").parent
            const layers = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName === "ghostCalendarDetector") layers.push(c)
                    walk(c)
                }
            }
            walk(view)
            const tuesday = layers.find(x => x.date.getDate() === 2 && x.visible)
            keyPress(Qt.Key_Control)
            tuesday.model.hover(5, (9 * 60 + 5 - tuesday.model.openingHour * 60) * tuesday.model.heightPerMinute, Qt.ControlModifier)
            tryVerify(() => tile.model.halfWidth)
            verify(tuesday.model.hoverGhost.parallel)
            keyRelease(Qt.Key_Control)
            tuesday.model.hover(5, (9 * 60 + 5 - tuesday.model.openingHour * 60) * tuesday.model.heightPerMinute, 0)
            tryVerify(() => !tile.model.halfWidth)
        }
    }
}
