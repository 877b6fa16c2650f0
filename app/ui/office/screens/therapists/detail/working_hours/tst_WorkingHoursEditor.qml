import QtQuick
import QtTest
import Halvex

// The working-hours section and its editor over the real dialog stack: the section's weeks and its
// "Bearbeiten", the rhythm, the time-range dialog with its typed picker, the overlap warning, delete,
// free text with its question and the midnight warning, the discard question and "Rotation verkürzen?",
// and what saving hands over.
Item {
    id: root
    width: 1000
    height: 900

    property var saves: []
    property var answer: true

    // Anna: a two-week rotation anchored on Monday 15 June 2026, Monday mornings in week 1 and a
    // Saturday in week 2.
    readonly property var anna: ({
        id: 7, name: "Anna Berg", colorIndex: 2, rotationWeeks: 2, rotationAnchorDate: "2026-06-15",
        workingHours: [
            { weekIndex: 0, weekday: 0, start: "08:00", end: "12:00" },
            { weekIndex: 0, weekday: 0, start: "13:00", end: "16:15" },
            { weekIndex: 1, weekday: 5, start: "09:00", end: "12:00" }
        ],
        shifts: []
    })

    Component {
        id: sectionComponent
        WorkingHoursSection {
            width: 900
            canEdit: true
            therapist: root.anna
            // What the page's plan is when the editor opens (the view model's base).
            baseAction: () => ({ rows: therapist.workingHours.length })
            saveAction: (weeks, plan, base) => {
                root.saves = root.saves.concat([{ weeks: weeks, plan: plan, base: base }])
                return root.answer
            }
        }
    }
    DialogLayer {}

    TestCase {
        name: "WorkingHoursEditor"
        when: windowShown

        readonly property string editorUrl: "qrc:/qt/qml/Halvex/ui/office/screens/therapists/detail/working_hours/WorkingHoursEditorScreen.qml"

        function init() {
            root.saves = []
            root.answer = true
            ToastOverlayModel.clear()
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        // The newest open dialog's view (closed ones are hidden until they are deleted).
        function topView() {
            const layer = findChild(root, "dialogLayer")
            for (let i = layer.children.length - 1; i >= 0; --i)
                if (layer.children[i].visible) return layer.children[i].contentHolder.children[0]
            return null
        }
        function toastTitles() {
            const out = []
            for (let i = 0; i < ToastOverlayModel.count; ++i)
                out.push(ToastOverlayModel.data(ToastOverlayModel.index(i, 0), Qt.UserRole + 2))
            return out
        }
        // The visible items below `item` with the given objectName, in tree order.
        function allNamed(item, name) {
            const out = []
            const walk = it => {
                if (!it) return
                if (it.objectName === name && it.visible) out.push(it)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return out
        }
        // The visible button below `item` whose label is `label`, or null.
        function findButton(item, label) {
            let found = null
            const walk = it => {
                if (!it || found) return
                if (it.visible && it.label === label && typeof it.pressAction !== "undefined") { found = it; return }
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return found
        }
        function button(item, label) {
            const found = findButton(item, label)
            verify(found, "button " + label)
            return found
        }
        function press(item, label) { mouseClick(button(item, label)) }
        function texts(item, name) { return allNamed(item, name).map(t => t.text) }
        function openEditor(properties) {
            const p = Object.assign({
                therapistName: "Anna Berg", rotationWeeks: 1, hoursByWeek: [], currentWeekIndex: 0,
                showWeekends: false, saveAction: (weeks, plan) => {
                    root.saves = root.saves.concat([{ weeks: weeks, plan: plan }])
                    return root.answer
                }
            }, properties || {})
            DialogHost.showDialog(editorUrl, p, false)
            tryCompare(DialogHost, "openCount", 1)
            const e = topView()
            tryVerify(() => allNamed(e, "workingHoursDayCard").length > 0)
            wait(200)
            return e
        }
        function dialogCount() { return DialogHost.openCount }
        // Until n dialogs are open and the newest has come to rest (it scales in).
        function waitForDialogs(n) {
            tryCompare(DialogHost, "openCount", n)
            wait(200)
        }
        // A day card's "Zeit" of week `week`, weekday `day` (of the visible ones).
        function addButton(editor, week, day) {
            const w = findChild(editor, "editorWeek_" + week)
            return allNamed(w, "dayCardAdd")[day]
        }
        // Opens the time-range dialog on (week, day) and confirms 08:00–18:00 or the given typed times.
        function addTime(editor, week, day, start, end) {
            const before = dialogCount()
            mouseClick(addButton(editor, week, day))
            waitForDialogs(before + 1)
            const dialog = topView()
            if (start !== undefined) {
                mouseClick(findChild(dialog, "rangeStart"))
                typeTime(start)
                typeTime(end)
            }
            press(dialog, "Erstellen")
            waitForDialogs(before)
        }
        // Types "HH:MM" into the open picker (typed mode) and confirms it.
        function typeTime(text) {
            const before = dialogCount()
            tryVerify(() => findChild(topView(), "hourInput") !== null)
            wait(200)
            const picker = topView()
            const hour = findChild(picker, "hourInput"), minute = findChild(picker, "minuteInput")
            hour.text = text.split(":")[0]
            minute.text = text.split(":")[1]
            press(picker, "OK")
            tryVerify(() => DialogHost.openCount < before || topView() !== picker)
            wait(100)
        }

        function test_sectionWeeksAndItsEditButton() {
            const s = createTemporaryObject(sectionComponent, root)
            tryVerify(() => findChild(s, "sectionWeek_1") !== null)
            compare(s.subtitle, "Wochenplan · 2-Wochen-Rotation")
            const w1 = findChild(s, "sectionWeek_0"), w2 = findChild(s, "sectionWeek_1")
            verify(/^Woche 1( · läuft)?$/.test(findChild(w1, "sectionWeekHeader").text))
            compare(findChild(w1, "sectionWeekTotals").text, "7,3 Std · 1 Tag")
            compare(allNamed(w1, "workingHoursDayReadonlyCard").length, 5)
            compare(allNamed(w2, "workingHoursDayReadonlyCard").length, 7, "the Saturday shows the weekend of week 2")
            compare(texts(w1, "readonlyRangeText"), ["08:00 – 12:00", "13:00 – 16:15"])
            compare(allNamed(w1, "readonlyDayFree").length, 4)
            const free = allNamed(w1, "workingHoursDayReadonlyCard")[1]
            compare(free.alpha, 80)
            compare(findChild(free, "readonlyDayName").opacity, 0.55)

            mouseClick(findChild(s, "workingHoursEdit"))
            waitForDialogs(1)
            const e = topView()
            compare(e.objectName, "workingHoursEditor")
            compare(e.plan.rotationWeeks, 2)
            compare(e.plan.hasChanges, false)
            compare(allNamed(findChild(e, "editorWeek_0"), "workingHoursDayCard").length, 7, "the editor looks at all weeks")
            compare(texts(findChild(e, "editorWeek_0"), "rangeChipText"), ["08:00–12:00", "13:00–16:15"])

            s.canEdit = false
            tryVerify(() => allNamed(s, "workingHoursEdit").length === 0, 10000, "no button without the right")
        }

        // The editor's save hands over what the page showed when it opened, also after the page's plan
        // changed meanwhile (another desk's save reached it).
        function test_theEditorSavesAsAChangeOfWhatItOpenedWith() {
            const s = createTemporaryObject(sectionComponent, root)
            tryVerify(() => findChild(s, "sectionWeek_1") !== null)
            mouseClick(findChild(s, "workingHoursEdit"))
            waitForDialogs(1)
            const e = topView()
            const later = Object.assign({}, root.anna)
            later.workingHours = root.anna.workingHours.concat([{ weekIndex: 0, weekday: 2, start: "08:00", end: "12:00" }])
            s.therapist = later
            tryVerify(() => s.values.weeks[0].days[2].ranges.length === 1)
            addTime(e, 0, 4)
            press(e, "Speichern")
            waitForDialogs(0)
            compare(root.saves.length, 1)
            compare(root.saves[0].base.rows, 3, "the base is what the editor opened with")
            compare(root.saves[0].plan[0][2], [], "the editor's plan is what it opened with and what was typed")
        }

        function test_rhythmSummaryAndShorteningQuestion() {
            const e = openEditor({ rotationWeeks: 1, hoursByWeek: [[[], [], [], [], []], [[{ start: 480, end: 720 }]], []] })
            compare(texts(e, "rhythmCaption"), ["Gleich jede Woche"])
            verify(!findChild(e, "freeTextWeek").visible)
            compare(texts(e, "editorWeekTitle"), ["Wochenplan"])
            const b3 = findChild(findChild(e, "rhythm_3"), "rhythmChoice")
            compare(b3.surface.width, b3.width, "the three buttons share the row equally")
            mouseClick(b3)
            compare(e.plan.rotationWeeks, 3)
            compare(texts(e, "rhythmCaption"), ["Drei Wochenpläne im Wechsel (A/B/C)"])
            verify(findChild(e, "freeTextWeek").visible)
            compare(texts(e, "editorWeekTitle"), ["Woche 1 · aktuelle Woche", "Woche 2", "Woche 3"])
            compare(texts(e, "editorWeekTotals"), ["0 Std · 0 Tage", "4 Std · 1 Tag", "0 Std · 0 Tage"])
            compare(texts(e, "editorSummaryWeeks"), ["Woche 1 0 Std · Woche 2 4 Std · Woche 3 0 Std"])
            compare(texts(e, "editorSummaryAverage"), ["Ø 1,3 Std / Woche · 3-Wochen-Rotation"])
            mouseClick(findChild(findChild(e, "rhythm_1"), "rhythmChoice"))
            verify(!findChild(e, "editorSummaryAverage").visible)

            // Week 2 holds times: saving a one-week rhythm asks first.
            press(e, "Speichern")
            waitForDialogs(2)
            const q = topView()
            compare(q.title, "Rotation verkürzen?")
            press(q, "Abbrechen")
            waitForDialogs(1)
            compare(root.saves.length, 0)
            press(e, "Speichern")
            waitForDialogs(2)
            press(topView(), "Verkürzen")
            waitForDialogs(0)
            compare(root.saves.length, 1)
            compare(root.saves[0].weeks, 1)
            compare(root.saves[0].plan.length, 1, "only week 1 is handed over")
        }

        function test_timeRangeDialogOverlapAndDelete() {
            const e = openEditor()
            // Defaults 08:00–18:00 and the title with the long weekday.
            mouseClick(addButton(e, 0, 1))
            waitForDialogs(2)
            let dialog = topView()
            compare(findChild(dialog, "dialogTitle").text, "Zeit erstellen · Dienstag")
            compare(texts(dialog, "timeButtonText"), ["08:00", "18:00"])
            // The start runs on to the end; a start after the end moves the end along.
            mouseClick(findChild(dialog, "rangeStart"))
            waitForDialogs(3)
            compare(topView().mode, "input", "the picker opens for typing")
            typeTime("19:00")
            waitForDialogs(3)
            compare(texts(dialog, "timeButtonText"), ["19:00", "19:00"])
            press(topView(), "Abbrechen")
            waitForDialogs(2)
            press(dialog, "Erstellen")
            wait(50)
            compare(dialogCount(), 2, "equal times keep the dialog open")
            // The end before the start moves the start.
            mouseClick(findChild(dialog, "rangeEnd"))
            typeTime("12:00")
            compare(texts(dialog, "timeButtonText"), ["12:00", "12:00"])
            mouseClick(findChild(dialog, "rangeStart"))
            typeTime("08:00")
            typeTime("12:00")
            press(dialog, "Erstellen")
            waitForDialogs(1)
            compare(texts(findChild(e, "editorWeek_0"), "rangeChipText"), ["08:00–12:00"])

            addTime(e, 0, 1, "12:00", "13:00")
            compare(texts(findChild(e, "editorWeek_0"), "rangeChipText"), ["08:00–12:00", "12:00–13:00"], "touching")
            addTime(e, 0, 1, "11:59", "13:00")
            tryVerify(() => toastTitles().indexOf("Die Arbeitszeit überschneidet sich mit einer bestehenden.") >= 0)
            compare(texts(findChild(e, "editorWeek_0"), "rangeChipText"), ["08:00–12:00", "12:00–13:00"])
            verify(e.plan.hasChanges)

            // Delete at once, without a question.
            mouseClick(allNamed(findChild(e, "editorWeek_0"), "rangeChipRemove")[1])
            mouseClick(allNamed(findChild(e, "editorWeek_0"), "rangeChipRemove")[0])
            compare(dialogCount(), 1)
            compare(allNamed(e, "rangeChip").length, 0)
            verify(!e.plan.hasChanges, "back to the plan it opened with")
        }

        // The keyboard alone: Enter creates, Tab marks a time and Enter opens its picker.
        function test_timeRangeDialogByKeyboard() {
            const e = openEditor()
            mouseClick(addButton(e, 0, 0))
            waitForDialogs(2)
            let dialog = topView()
            tryVerify(() => dialog.activeFocus)
            keyClick(Qt.Key_Return)
            waitForDialogs(1)
            compare(texts(findChild(e, "editorWeek_0"), "rangeChipText"), ["08:00–18:00"])

            mouseClick(addButton(e, 0, 1))
            waitForDialogs(2)
            dialog = topView()
            tryVerify(() => dialog.activeFocus)
            keyClick(Qt.Key_Tab)
            const start = findChild(dialog, "rangeStart")
            verify(start.activeFocus)
            verify(findChild(start, "focusMark").visible)
            keyClick(Qt.Key_Return)
            waitForDialogs(3)
            typeTime("09:00")
            typeTime("12:30")
            compare(texts(dialog, "timeButtonText"), ["09:00", "12:30"])
            tryVerify(() => dialog.activeFocus)
            keyClick(Qt.Key_Enter)
            waitForDialogs(1)
            compare(texts(findChild(e, "editorWeek_0"), "rangeChipText"), ["08:00–18:00", "09:00–12:30"])
        }

        function test_freeTextQuestionAndWarnings() {
            const e = openEditor({ rotationWeeks: 2, hoursByWeek: [[[{ start: 480, end: 720 }]], [[{ start: 480, end: 720 }], [], [], [{ start: 480, end: 720 }]]] })
            const field = findChild(e, "freeTextInput")
            // Week 2 is the target; Thursday loses its times.
            findChild(e, "freeTextWeek").changedAction(1)
            compare(e.plan.freeTextWeek, 1)
            field.controller.text = "Mo-Mi 9-12"
            mouseClick(findChild(e, "freeTextSend"))
            waitForDialogs(2)
            const q = topView()
            compare(q.title, "Wochenplan ersetzen?")
            verify(q.message.indexOf("Der Freitext ersetzt die ganze Woche. Ohne Zeiten bleiben dann: Donnerstag.") === 0, q.message)
            press(q, "Abbrechen")
            waitForDialogs(1)
            compare(texts(findChild(e, "editorWeek_1"), "rangeChipText"), ["08:00–12:00", "08:00–12:00"])
            mouseClick(findChild(e, "freeTextSend"))
            waitForDialogs(2)
            press(topView(), "Ersetzen")
            waitForDialogs(1)
            compare(texts(findChild(e, "editorWeek_1"), "rangeChipText"), ["09:00–12:00", "09:00–12:00", "09:00–12:00"])
            compare(texts(findChild(e, "editorWeek_0"), "rangeChipText"), ["08:00–12:00"], "week 1 untouched")
            compare(field.controller.text, "Mo-Mi 9-12", "the text stays")

            // Nothing lost: no question; over midnight: the warning.
            field.controller.text = "Mo 22-2, Di 9-12, Mi 9-12"
            mouseClick(findChild(e, "freeTextSend"))
            compare(dialogCount(), 1)
            compare(texts(findChild(e, "editorWeek_1"), "rangeChipText"), ["22:00–23:59", "09:00–12:00", "09:00–12:00"])
            tryVerify(() => toastTitles().indexOf("Zeiten über Mitternacht enden im Plan um 23:59 — bitte prüfen.") >= 0)
            // Overlapping times are named and replace nothing, as "+ Zeit" refuses them.
            field.controller.text = "Di-Fr 8-12 und 11-19 Uhr"
            mouseClick(findChild(e, "freeTextSend"))
            tryVerify(() => toastTitles().indexOf("Die Zeiten 08:00–12:00 und 11:00–19:00 überschneiden sich (Dienstag, Mittwoch, Donnerstag, Freitag).") >= 0)
            compare(dialogCount(), 1)
            compare(texts(findChild(e, "editorWeek_1"), "rangeChipText"), ["22:00–23:59", "09:00–12:00", "09:00–12:00"])
            // Touching times are one day's two ranges, no overlap.
            field.controller.text = "Mo 8-12 und 12-19, Di 9-12, Mi 9-12"
            mouseClick(findChild(e, "freeTextSend"))
            compare(dialogCount(), 1)
            compare(texts(findChild(e, "editorWeek_1"), "rangeChipText"), ["08:00–19:00", "09:00–12:00", "09:00–12:00"])
            // Empty text.
            field.controller.text = ""
            mouseClick(findChild(e, "freeTextSend"))
            tryVerify(() => toastTitles().indexOf("Der Text konnte nicht als Arbeitszeiten erkannt werden.") >= 0)
            compare(dialogCount(), 1)
        }

        function test_leavingAsksOnlyWithChanges() {
            let e = openEditor()
            e.leave()
            waitForDialogs(0)

            e = openEditor()
            addTime(e, 0, 0)
            e.leave()
            waitForDialogs(2)
            const q = topView()
            compare(q.title, "Änderungen verwerfen?")
            compare(q.message, "Du hast Änderungen vorgenommen. Willst du die Änderungen verwerfen?")
            press(q, "Abbrechen")
            waitForDialogs(1)
            e.leave()
            waitForDialogs(2)
            press(topView(), "Verwerfen")
            waitForDialogs(0)
            compare(root.saves.length, 0)
        }

        function test_savingWaitsAndStaysOpenOnFailure() {
            let pending = null
            const e = openEditor({ saveAction: (weeks, plan) => {
                root.saves = root.saves.concat([{ weeks: weeks, plan: plan }])
                return { then: f => { pending = f } }
            } })
            addTime(e, 0, 4)
            press(e, "Speichern")
            tryVerify(() => pending !== null)
            verify(e.plan.saving)
            tryVerify(() => findButton(e, "Speichert...") !== null)
            press(e, "Speichert...")
            compare(root.saves.length, 1, "one save at a time")
            compare(root.saves[0].plan[0][4], [{ start: 480, end: 1080 }])
            pending(false)
            verify(!e.plan.saving)
            compare(dialogCount(), 1, "a failed save keeps the editor")
            pending = null
            press(e, "Speichern")
            tryVerify(() => pending !== null)
            pending(true)
            waitForDialogs(0)
        }
    }
}
