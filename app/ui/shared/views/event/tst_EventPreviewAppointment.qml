import QtQuick
import QtTest
import Halvex

Item {
    id: root
    width: 800
    height: 600

    function at(hour, minute) { return new Date(2026, 2, 12, hour, minute || 0) }
    property var calls: []
    function record(name) { return function() { root.calls.push({ name: name, args: Array.from(arguments) }) } }

    Component {
        id: previewComponent
        EventPreviewAppointment {
            x: 100
            y: 100
            width: 120
            height: 62
            slotLength: 15
            openingHour: 8
            closingHour: 18
            pixelsPerMinute: 1
            acceptAction: root.record("accept")
            removeAction: root.record("remove")
            rescheduleAction: root.record("reschedule")
        }
    }
    function preview(props) {
        const t = test.createTemporaryObject(previewComponent, root, props)
        test.verify(t)
        // Presses land where the laid-out tile stands.
        test.waitForRendering(t)
        return t
    }

    TestCase {
        id: test
        name: "EventPreviewAppointment"
        when: windowShown

        function init() { root.calls = [] }
        function scenePoint(item, x, y) { return item.mapToItem(root, x, y) }

        function test_suggestionShowsItsStartAndAcceptsItsRange() {
            const t = preview({ kind: "appointmentSuggestion", rangeStart: root.at(8, 5), rangeEnd: root.at(8, 50),
                                therapist: { color: 3, firstName: "Thomas", lastName: "Berg" } })
            compare(findChild(t, "suggestionTime").text, "08:05")
            mouseClick(t, 60, 30)
            compare(root.calls.length, 1)
            compare(root.calls[0].name, "accept")
            compare(root.calls[0].args[0].start.getTime(), root.at(8, 5).getTime())
            compare(root.calls[0].args[0].end.getTime(), root.at(8, 50).getTime())
        }

        function test_existingAppointmentTooltips() {
            compare(findChild(preview({ kind: "patientOld", rangeStart: root.at(9), rangeEnd: root.at(10) }),
                              "oldAppointmentTile").tooltipText, "Bestehender Termin")
            compare(findChild(preview({ kind: "patientOld", rangeStart: root.at(9), rangeEnd: root.at(10),
                                        therapist: { color: 1, firstName: "Julia", lastName: "Hahn" } }),
                              "oldAppointmentTile").tooltipText, "Bestehender Termin bei Julia Hahn")
        }

        function test_blockedAndAvailableDrawNothing() {
            for (const kind of ["therapistBlocked", "patientAvailable"]) {
                const t = preview({ kind: kind, rangeStart: root.at(9), rangeEnd: root.at(10) })
                compare(t.tile, null)
            }
        }

        function test_clickRemovesAcceptedSlotButNotOnItsHandles() {
            const t = preview({ kind: "patientNew", rangeStart: root.at(9), rangeEnd: root.at(10) })
            mouseClick(t, 60, 30)
            compare(root.calls.map(c => c.name), ["remove"])
            mouseClick(findChild(t, "previewTopHandle"), 30, 3)
            mouseClick(findChild(t, "previewBottomHandle"), 30, 3)
            compare(root.calls.map(c => c.name), ["remove"])
        }

        function test_sixtyMinutesShortenToOneSlotFromEitherEdge() {
            const t = preview({ kind: "patientNew", rangeStart: root.at(9), rangeEnd: root.at(10) })
            const confirmed = t.tile
            const top = scenePoint(findChild(t, "previewTopHandle"), 30, 3)
            mousePress(root, top.x, top.y)
            mouseMove(root, top.x, top.y + 30, 0, Qt.LeftButton)
            compare(confirmed.deltaMinutes, 30)
            // The new start shows while dragging.
            compare(findChild(t, "confirmedTime").text, "09:30")
            mouseMove(root, top.x, top.y + 300, 0, Qt.LeftButton)
            compare(confirmed.deltaMinutes, 45)
            mouseRelease(root, top.x, top.y + 300)
            compare(root.calls.length, 1)
            compare(root.calls[0].name, "reschedule")
            compare(root.calls[0].args[0].start.getTime(), root.at(9).getTime())
            compare(root.calls[0].args[1].start.getTime(), root.at(9, 45).getTime())
            compare(root.calls[0].args[1].end.getTime(), root.at(10).getTime())
            compare(findChild(t, "confirmedTime").text, "09:00")

            const bottom = scenePoint(findChild(t, "previewBottomHandle"), 30, 3)
            mousePress(root, bottom.x, bottom.y)
            mouseMove(root, bottom.x, bottom.y - 300, 0, Qt.LeftButton)
            compare(confirmed.deltaMinutes, -45)
            mouseRelease(root, bottom.x, bottom.y - 300)
            compare(root.calls[1].args[1].end.getTime(), root.at(9, 15).getTime())
        }

        function test_edgesStopAtOpeningAndClosingHour() {
            const early = preview({ kind: "patientNew", rangeStart: root.at(8, 30), rangeEnd: root.at(9, 30) })
            const top = scenePoint(findChild(early, "previewTopHandle"), 30, 3)
            mousePress(root, top.x, top.y)
            mouseMove(root, top.x, top.y - 300, 0, Qt.LeftButton)
            compare(early.tile.deltaMinutes, -30)
            mouseRelease(root, top.x, top.y - 300)
            compare(root.calls[0].args[1].start.getTime(), root.at(8).getTime())

            const late = preview({ kind: "patientNew", rangeStart: root.at(16, 30), rangeEnd: root.at(17, 30), x: 300 })
            const bottom = scenePoint(findChild(late, "previewBottomHandle"), 30, 3)
            mousePress(root, bottom.x, bottom.y)
            mouseMove(root, bottom.x, bottom.y + 300, 0, Qt.LeftButton)
            compare(late.tile.deltaMinutes, 30)
            mouseRelease(root, bottom.x, bottom.y + 300)
            compare(root.calls[1].args[1].end.getTime(), root.at(18).getTime())
        }

        function test_touchOnAHandleStartsAResizeAndRemovesNothing() {
            const t = preview({ kind: "patientNew", rangeStart: root.at(9), rangeEnd: root.at(10) })
            const p = scenePoint(findChild(t, "previewBottomHandle"), 30, 3)
            const touch = touchEvent(root)
            touch.press(0, root, p.x, p.y).commit()
            // The window hands touch points on with its next frame.
            tryVerify(() => t.tile.resizingBottom)
            touch.release(0, root, p.x, p.y).commit()
            tryVerify(() => !t.tile.resizing)
            compare(root.calls.length, 0)
        }

        function test_touchDragOfAnEdgeReschedules() {
            const t = preview({ kind: "patientNew", rangeStart: root.at(9), rangeEnd: root.at(10) })
            const p = scenePoint(findChild(t, "previewTopHandle"), 30, 3)
            const touch = touchEvent(root)
            touch.press(0, root, p.x, p.y).commit()
            tryVerify(() => t.tile.resizingTop)
            // 22 px at one pixel a minute rounds to the next whole 15-minute slot.
            for (let dy = 4; dy <= 20; dy += 4) touch.move(0, root, p.x, p.y + dy).commit()
            touch.move(0, root, p.x, p.y + 22).commit()
            tryCompare(t.tile, "deltaMinutes", 15)
            compare(findChild(t, "confirmedTime").text, "09:15")
            touch.release(0, root, p.x, p.y + 22).commit()
            tryVerify(() => !t.tile.resizing)
            compare(root.calls.length, 1)
            compare(root.calls[0].name, "reschedule")
            compare(root.calls[0].args[1].start.getTime(), root.at(9, 15).getTime())
            compare(root.calls[0].args[1].end.getTime(), root.at(10).getTime())
        }

        function test_draggingSetsThePlannersSlotFlag() {
            const t = preview({ kind: "patientNew", rangeStart: root.at(9), rangeEnd: root.at(10) })
            verify(!AppointmentTileValues.plannerSlotDragging)
            mousePress(t, 60, 30)
            for (let i = 1; i <= 10; ++i) mouseMove(t, 60 + 5 * i, 30 + 5 * i, 5, Qt.LeftButton)
            verify(AppointmentTileValues.plannerSlotDragging)
            compare(findChild(t, "confirmedBox").opacity, 0.3)
            mouseRelease(t, 110, 80)
            verify(!AppointmentTileValues.plannerSlotDragging)
            compare(findChild(t, "confirmedBox").opacity, 1)
            compare(root.calls.length, 0)
        }
    }
}
