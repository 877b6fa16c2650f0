import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1200
    height: 900

    TestPlanner { id: samples }
    TestClock { id: clock }

    // The page's way back: the frame's back() of the enclosing stack.
    Item {
        id: stack
        anchors.fill: parent
        property int backs: 0
        function back() { backs += 1 }
    }
    Component {
        id: screenComponent
        AddAppointmentFinderScreen { anchors.fill: parent }
    }
    Component {
        id: barComponent
        FinderPlanControlBar {}
    }
    Component {
        id: borderComponent
        AvailabilityRunningBorder { width: 300; height: 40 }
    }
    DialogLayer {}

    TestCase {
        name: "AddAppointmentFinderScreen"
        when: windowShown

        function init() {
            // A Wednesday morning.
            clock.setNow(new Date(2026, 2, 11, 7, 30))
            stack.backs = 0
            AppointmentTileValues.plannerSlotDragging = false
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            AppointmentTileValues.plannerSlotDragging = false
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
        function find(item, name) { return all(item, name)[0] || null }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, stack)
            samples.open(screen.model, kind)
            tryVerify(() => screen.model.opened && (screen.pageValues.bars || []).length > 0)
            wait(50)
            return screen
        }
        function bars(screen) { return all(screen, "finderPlanControlBar") }
        function rowsOf(bar) {
            const ys = []
            const list = bar.fields.children
            for (let i = 0; i < list.length; ++i)
                if (list[i].visible && ys.indexOf(list[i].y) < 0) ys.push(list[i].y)
            return ys.length
        }
        function columnsOf(bar) {
            const xs = []
            const list = bar.fields.children
            for (let i = 0; i < list.length; ++i)
                if (list[i].visible && xs.indexOf(list[i].x) < 0) xs.push(list[i].x)
            return xs.length
        }

        function test_controlBarColumnsByWidth_data() {
            return [
                { tag: "499", width: 499, columns: 1 },
                { tag: "500", width: 500, columns: 2 },
                { tag: "799", width: 799, columns: 2 },
                { tag: "800", width: 800, columns: 4 },
                { tag: "1100", width: 1100, columns: 5 },
            ]
        }
        function test_controlBarColumnsByWidth(data) {
            const screen = open("suggestions")
            const bar = createTemporaryObject(barComponent, root, { width: data.width, bar: screen.pageValues.bars[0] })
            compare(bar.columns, data.columns)
            // Five fields: therapists, frequency, treatments, duration, amount.
            compare(columnsOf(bar), data.columns)
            compare(rowsOf(bar), Math.ceil(5 / data.columns))
        }

        function test_singlePlanHasHeaderPillAndSwitchButNoMoves() {
            const screen = open("suggestions")
            const list = bars(screen)
            compare(list.length, 1)
            const bar = list[0]
            verify(find(bar, "controlBarHeader") !== null)
            compare(find(bar, "controlBarOpenPill").label, "10 offen")
            compare(find(bar, "moveUpButton"), null)
            compare(find(bar, "moveDownButton"), null)
            verify(find(bar, "switchPrescriptionButton") !== null, "an older physiotherapy prescription is open")
            compare(find(screen, "pairingSwitch"), null)
            compare(find(screen, "controlBarHeaderTap").enabled, false)
        }

        function test_twoPlansMoveButtonsAndPairing() {
            const screen = open("columns")
            const list = bars(screen)
            compare(list.length, 2)
            verify(find(list[0], "moveUpButton") === null && find(list[0], "moveDownButton") !== null)
            verify(find(list[1], "moveUpButton") !== null && find(list[1], "moveDownButton") === null)
            verify(find(screen, "pairingSwitch") !== null)
            compare(find(list[0], "activeMarker") !== null, true)
            compare(find(list[1], "inactiveMarker") !== null, true)
            // The second bar's move button puts its plan first.
            const second = screen.pageValues.bars[1].prescriptionId
            mouseClick(find(list[1], "moveUpButton"))
            tryVerify(() => screen.pageValues.bars[0].prescriptionId === second)
            // Tapping the label switches the pairing.
            const before = screen.pageValues.pairAppointments
            mouseClick(find(screen, "pairingLabel"))
            tryVerify(() => screen.pageValues.pairAppointments === !before)
        }

        function test_oneAppointmentHidesTheFrequency() {
            const screen = open("suggestions")
            verify(find(bars(screen)[0], "frequencyField") !== null)
            screen.model.selectAmount(0, 1)
            tryVerify(() => screen.pageValues.bars[0].showFrequency === false)
            compare(find(bars(screen)[0], "frequencyField"), null)
            compare(rowsOf(bars(screen)[0]), 1)
        }

        function test_singleTherapistPracticeHidesThePicker() {
            const screen = open("single")
            compare(find(bars(screen)[0], "therapistField"), null)
            verify(find(bars(screen)[0], "treatmentsField") !== null)
        }

        function test_bannerVariantsAndDismiss_data() {
            return [
                { tag: "one", kind: "skipped", start: "Es besteht bereits ein aktives Rezept vom " },
                { tag: "several", kind: "banner", start: "Es bestehen 2 aktive Rezepte — Physiotherapie vom " },
                { tag: "created", kind: "created", start: "2 Rezepte angelegt — " },
            ]
        }
        function test_bannerVariantsAndDismiss(data) {
            const screen = open(data.kind)
            const banner = find(screen, "skippedPrescriptionBanner")
            verify(banner !== null)
            const text = find(banner, "bannerText").text
            verify(text.startsWith(data.start), text)
            compare(text.indexOf("Der Rezept-Schritt wurde übersprungen;") >= 0, data.kind === "banner")
            const close = find(banner, "bannerCloseButton")
            // The page opens at its top: the banner is in sight below the title bar.
            tryVerify(() => close.mapToItem(root, 0, 0).y > 80)
            mouseClick(close)
            tryVerify(() => find(screen, "skippedPrescriptionBanner") === null)
        }

        function test_noBannerWithoutSkippedStep() {
            compare(find(open("suggestions"), "skippedPrescriptionBanner"), null)
        }

        function test_switchDialogListsCurrentFirstAndSwitches() {
            const screen = open("suggestions")
            compare(screen.pageValues.bars[0].prescriptionId, 50)
            mouseClick(find(bars(screen)[0], "switchPrescriptionButton"))
            tryCompare(DialogHost, "openCount", 1)
            const dialog = find(root, "finderPrescriptionSwitchDialog")
            verify(dialog !== null)
            compare(dialog.title, "Physiotherapie-Rezept wechseln")
            const current = find(dialog, "switchEntryCurrent")
            const other = find(dialog, "switchEntry")
            verify(find(current, "switchEntryText").text.startsWith("Rezept vom "))
            // The current one cannot be chosen.
            mouseClick(current)
            wait(50)
            compare(DialogHost.openCount, 1)
            mouseClick(other)
            tryCompare(DialogHost, "openCount", 0)
            tryVerify(() => screen.pageValues.bars[0].prescriptionId === 51)
        }

        function test_availabilityLineAndItsRunningBorder() {
            const screen = open("suggestions")
            const line = find(screen, "availabilityField")
            verify(line !== null)
            compare(line.hint, "Verfügbarkeit (z. B. Jeden Mittwoch und Freitag ab 17 Uhr)")
            // The border runs exactly while the suggestions load.
            tryVerify(() => screen.pageValues.loading === false)
            compare(find(screen, "availabilityRunningBorder"), null)
            const border = createTemporaryObject(borderComponent, root, { running: true })
            verify(border.visible)
            const a = border.angle
            tryVerify(() => border.angle !== a, 10000)
            border.running = false
            verify(!border.visible)
        }

        function test_therapistCoverUntilATherapistIsChosen() {
            const covered = open("noTherapist")
            const cover = find(covered, "therapistCover")
            verify(cover !== null)
            compare(find(cover, "therapistCoverText").text, "Wähle einen Therapeuten aus, um mit der Terminauswahl zu beginnen.")
            // The bars above stay usable.
            verify(find(covered, "controlBarFields") !== null)
            compare(find(open("suggestions"), "therapistCover"), null)
        }

        // While the appointments are being created a cover takes every input; it goes when creating ends
        // (here with the failed store of the sample).
        function test_theBusyCoverShowsWhileCreating() {
            const screen = open("creating")
            let cover = null
            const walk = it => {
                if (it.objectName === "plannerBusyCover") cover = it
                for (let i = 0; i < it.children.length && !cover; ++i) walk(it.children[i])
            }
            walk(screen)
            verify(cover !== null)
            verify(!cover.visible)
            const shown = []
            cover.visibleChanged.connect(() => shown.push(cover.visible))
            screen.model.create()
            tryCompare(shown, "length", 2)
            compare(shown, [true, false])
        }

        function test_bottomBarLabels() {
            const screen = open("suggestions")
            tryVerify(() => screen.pageValues.suggestionCount > 0)
            compare(screen.pageValues.primary.label, "Termine erstellen")
            compare(screen.pageValues.secondary.label, "Vorschläge übernehmen")
            verify(screen.pageValues.secondary.enabled)
            const waitlist = open("waitlist")
            compare(waitlist.pageValues.secondary.label, "Warteeintrag löschen")
            compare(waitlist.pageValues.weeks.canLoadMore, false)
            compare(find(waitlist, "loadMoreWeeks"), null)
        }

        function test_leavingWithConfirmedSlotsAsksFirst() {
            const screen = open("suggestions")
            screen.leavePage()
            compare(stack.backs, 1)
            const start = new Date(2026, 2, 12, 9, 0)
            screen.model.addSlot(start, new Date(2026, 2, 12, 9, 30), null)
            tryVerify(() => screen.pageValues.confirmedCount === 1)
            screen.leavePage()
            tryCompare(DialogHost, "openCount", 1)
            compare(stack.backs, 1)
            const dialog = find(root, "dialogDiscardChanges")
            mouseClick(dialog.cancelButton)
            tryCompare(DialogHost, "openCount", 0)
            tryVerify(() => !screen.leaveDialogOpen)
            compare(stack.backs, 1)
            screen.leavePage()
            tryCompare(DialogHost, "openCount", 1)
            mouseClick(find(root, "dialogDiscardChanges").confirmButton)
            tryCompare(stack, "backs", 2)
        }

        // Presses the first confirmed tile and drags it to a point of `target`; releases there.
        function dragFirstSlotTo(screen, target, x, y) {
            const area = all(screen, "confirmedTapArea")[0]
            verify(area !== undefined)
            // In the middle, between the two resize edges.
            mousePress(area, area.width / 2, area.height / 2)
            for (let i = 1; i <= 4; ++i) mouseMove(area, area.width / 2, area.height / 2 + 3 * i)
            tryVerify(() => AppointmentTileValues.plannerSlotDragging)
            // The zones slide in and the weeks make room.
            const zones = find(screen, "plannerDropZones")
            tryVerify(() => zones.cancelZone.parent.y === 0)
            const p = target.mapToItem(area, x, y)
            mouseMove(area, p.x - 5, p.y)
            mouseMove(area, p.x, p.y)
            return { area: area, point: p }
        }
        function slotStarts(screen) {
            const out = []
            for (const tile of all(screen, "confirmedTime")) out.push(tile.text)
            return out
        }

        function test_dragDeletesCancelsOrMovesASlot_data() {
            return [
                { tag: "delete", zone: "deleteZone", change: -1 },
                { tag: "cancel", zone: "cancelZone", change: 0 },
            ]
        }
        function test_dragDeletesCancelsOrMovesASlot(data) {
            const screen = open("columns")
            tryVerify(() => all(screen, "confirmedTapArea").length === 4)
            const zones = find(screen, "plannerDropZones")
            compare(zones.cancelZone.parent.y, -zones.height, "hidden outside a drag")
            const zone = zones[data.zone]
            const d = dragFirstSlotTo(screen, zone, zone.width / 2, zone.height / 2)
            tryVerify(() => zone.active)
            mouseRelease(d.area, d.point.x, d.point.y)
            tryVerify(() => !AppointmentTileValues.plannerSlotDragging)
            tryVerify(() => screen.pageValues.confirmedCount === 4 + data.change)
            tryVerify(() => zones.cancelZone.parent.y === -zones.height)
            verify(!zone.active)
        }

        function test_dropOnADayMovesTheSlotByTheCardsTopEdge() {
            const screen = open("columns")
            tryVerify(() => all(screen, "confirmedTapArea").length === 4)
            const before = slotStarts(screen)
            // The next shown day after the first slot's day, its first plan's column, at 12:00 for the
            // card's top (the other plan's slot blocks the morning there).
            const layers = all(screen, "finderCalendarDetector").filter(l => l.columnIndex === 0)
            const firstTile = all(screen, "confirmedTapArea")[0]
            const firstDay = layers.find(l => {
                const p = firstTile.mapToItem(l, 1, 1)
                return p.x >= 0 && p.x <= l.width
            })
            verify(firstDay !== undefined)
            const next = layers.find(l => l.date.getTime() > firstDay.date.getTime()
                                          && l.date.getTime() - firstDay.date.getTime() < 4 * 86400000
                                          && l.date.getDate() !== firstDay.date.getDate())
            verify(next !== undefined)
            const top = (12 - next.startHour) * 60 * next.heightPerMinute
            // Pressed in the tile's middle: the pointer lies that far below the card's top edge.
            const grab = firstTile.height / 2
            const d = dragFirstSlotTo(screen, next, 4, top + grab + 1)
            tryVerify(() => find(next, "finderDragGhost") !== null)
            const ghost = find(next, "finderDragGhost")
            compare(find(ghost, "finderDragGhostTime").text, "12:00")
            verify(!ghost.blocked)
            mouseRelease(d.area, d.point.x, d.point.y)
            tryVerify(() => !AppointmentTileValues.plannerSlotDragging)
            tryVerify(() => slotStarts(screen).indexOf("12:00") >= 0)
            compare(screen.pageValues.confirmedCount, 4)
            verify(JSON.stringify(slotStarts(screen)) !== JSON.stringify(before))
        }

        function test_weeksBeginTodayAndShowTheirTiles() {
            const screen = open("suggestions")
            tryVerify(() => all(screen, "suggestionTile").length > 0)
            const boxes = all(screen, "finderWeekBox")
            verify(boxes.length >= 2)
            compare(boxes[0].firstDay.getDate(), 11)
            compare(boxes[1].firstDay.getDate(), 18)
            compare(find(boxes[0], "weekNumber").text, "KW 11")
            compare(find(boxes[0], "weekMonth").text, "März")
            compare(find(boxes[0], "todayNumber").text, "11")
            // Weekends hidden: five days, Wednesday to Tuesday.
            const heads = all(boxes[0], "weekdayLabel").map(t => t.text)
            compare(heads, ["MI.", "DO.", "FR.", "MO.", "DI."])
        }
    }
}
