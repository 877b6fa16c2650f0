import QtQuick
import QtTest
import Halvex

// The roster's day dialog over the real dialog stack: titles, the date and its picker's range, copying
// another day, the range table, entering shifts with the pickers, the overlap notice and its timing
// (an injected timer), and what "Speichern" hands back.
Item {
    id: root
    width: 1000
    height: 800

    property var saved: []
    // The injected timer: what the dialog asked to run, and after how long.
    property var scheduled: []

    DialogLayer {}

    TestCase {
        name: "ShiftDayDialog"
        when: windowShown

        readonly property string url: "qrc:/qt/qml/Halvex/ui/office/screens/therapists/detail/shifts/ShiftDayDialog.qml"
        // 16 June 2026 and 17 June 2026 as Julian day numbers.
        readonly property int d16: 2461208
        readonly property int d17: 2461209

        function init() {
            root.saved = []
            root.scheduled = []
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function topView() {
            const layer = findChild(root, "dialogLayer")
            for (let i = layer.children.length - 1; i >= 0; --i)
                if (layer.children[i].visible) return layer.children[i].contentHolder.children[0]
            return null
        }
        function waitForDialogs(n) {
            tryCompare(DialogHost, "openCount", n)
            wait(200)
        }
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
        function button(item, label) {
            let found = null
            const walk = it => {
                if (!it || found) return
                if (it.visible && it.label === label && typeof it.pressAction !== "undefined") { found = it; return }
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            verify(found, "button " + label)
            return found
        }
        function rows(d) {
            return allNamed(d, "shiftRangeRow").map(r => [d.timeText(r.modelData.start), d.timeText(r.modelData.end)])
        }
        // The dialog with the test's timer unless `ownTimer`.
        function open(properties, ownTimer) {
            const p = Object.assign({
                color: "#4E9DBF", darkColor: "#006283", initialDay: d16, isEditing: false, initialRanges: [],
                otherDays: [], firstDay: 2460677, lastDay: 2461772,
                saveAction: (day, ranges) => { root.saved = root.saved.concat([{ day: day, ranges: ranges }]) }
            }, properties || {})
            if (!ownTimer) p.schedule = (ms, callback) => { root.scheduled = root.scheduled.concat([{ ms: ms, run: callback }]) }
            DialogHost.showDialog(url, p, false)
            waitForDialogs(1)
            return topView()
        }
        // Picks "HH:MM" with the picker the button opens: it opens on its wheels, the keyboard switch
        // lets the time be typed.
        function pickTime(d, buttonName, text) {
            mouseClick(findChild(d, buttonName))
            waitForDialogs(2)
            const picker = topView()
            compare(picker.mode, "wheel", "the shift picker opens in its default mode")
            mouseClick(button(picker, "Tastatur"))
            tryVerify(() => findChild(picker, "hourInput") !== null)
            findChild(picker, "hourInput").text = text.split(":")[0]
            findChild(picker, "minuteInput").text = text.split(":")[1]
            mouseClick(button(picker, "OK"))
            waitForDialogs(1)
        }
        // The delete action of a range's row, shown while the pointer is over the row.
        function deleteRow(d, index) {
            const row = allNamed(d, "shiftRangeRow")[index]
            mouseMove(row, row.width / 2, row.height / 2)
            tryVerify(() => findChild(row, "cellIconButton") !== null)
            mouseClick(findChild(row, "cellIconButton"))
        }
        function addShift(d, start, end) {
            pickTime(d, "shiftStart", start)
            pickTime(d, "shiftEnd", end)
            mouseClick(findChild(d, "addShift"))
        }

        function test_titlesDateAndCopy() {
            let d = open()
            compare(d.title, "Eintrag erstellen")
            compare(findChild(d, "shiftDateText").text, "16. Juni 2026")
            verify(!findChild(d, "copyFromDay").visible, "no other days: no copy box")
            verify(findChild(d, "noShiftsOnDay").visible)
            compare(findChild(d, "noShiftsOnDay").message, "Keine Schicht an diesem Tag")
            DialogHost.dismissAll()
            waitForDialogs(0)

            d = open({ isEditing: true, initialRanges: [{ start: 600, end: 660 }],
                       otherDays: [{ day: d17, label: "17.06.2026  (2 Schicht/en)", ranges: [{ start: 480, end: 720 }, { start: 780, end: 960 }] }] })
            compare(d.title, "Eintrag bearbeiten")
            compare(rows(d), [["10:00", "11:00"]])
            const copy = findChild(d, "copyDaySelect")
            verify(findChild(d, "copyFromDay").visible)
            compare(copy.label, "Tag auswählen")
            compare(copy.itemLabel(copy.items[0]), "17.06.2026  (2 Schicht/en)")
            copy._choose(0)
            compare(rows(d), [["08:00", "12:00"], ["13:00", "16:00"]], "the day's ranges replace those entered")
            compare(d.selectedDay, d16, "the date stays")
        }

        function test_datePickerRangeAndChoice() {
            const d = open({ initialRanges: [{ start: 480, end: 720 }] })
            mouseClick(findChild(d, "shiftDate"))
            waitForDialogs(2)
            const picker = topView()
            compare(picker.mode, "input")
            compare(picker.initialDay, d16)
            compare(picker.firstDay, 2460677)
            compare(picker.lastDay, 2461772)
            compare(picker.surfaceColor, Qt.color("#4E9DBF"))
            DialogHost.closeDialogOf(picker, d17, true)
            waitForDialogs(1)
            compare(d.selectedDay, d17)
            compare(findChild(d, "shiftDateText").text, "17. Juni 2026")
            compare(rows(d), [["08:00", "12:00"]], "the ranges stay with a new date")
            mouseClick(findChild(d, "shiftDate"))
            waitForDialogs(2)
            DialogHost.dismissTop()
            waitForDialogs(1)
            compare(d.selectedDay, d17, "cancelled: unchanged")
        }

        function test_enteringShiftsAndTheOverlapNotice() {
            const d = open()
            compare(allNamed(d, "timeButtonText").map(t => t.text), ["08:00", "18:00"])
            addShift(d, "08:00", "12:00")
            addShift(d, "12:00", "16:00")
            compare(rows(d), [["08:00", "12:00"], ["12:00", "16:00"]], "touching is allowed")
            verify(!d.notice.active)

            // 11:00–13:00 overlaps: the notice, nothing added.
            addShift(d, "11:00", "13:00")
            compare(rows(d).length, 2)
            verify(d.notice.active)
            const first = d.notice.item
            compare(findChild(first, "shiftOverlapNoticeText").text, "Die Schicht überschneidet sich mit einer bestehenden.")
            compare(findChild(first, "shiftOverlapNoticeText").color, Qt.color("white"))
            compare(first.radius, 25)
            const topLeft = first.mapToItem(root, 0, 0)
            fuzzyCompare(topLeft.x, root.width * 0.1, 1)
            fuzzyCompare(first.width, root.width * 0.8, 1)
            fuzzyCompare(root.height - (topLeft.y + first.height), 80, 1)
            compare(root.scheduled.length, 1)
            compare(root.scheduled[0].ms, 2000)

            // A second overlap replaces the notice at once; each showing's timer removes whatever shows then.
            mouseClick(findChild(d, "addShift"))
            verify(d.notice.active)
            verify(d.notice.item !== first, "a new notice")
            compare(root.scheduled.length, 2)
            root.scheduled[0].run()
            verify(!d.notice.active)
            root.scheduled[1].run()
            verify(!d.notice.active)

            // A start after the end moves the end; equal times disable "Schicht erstellen".
            pickTime(d, "shiftStart", "19:00")
            compare(allNamed(d, "timeButtonText").map(t => t.text), ["19:00", "19:00"])
            verify(!findChild(d, "addShift").interactive)
            pickTime(d, "shiftEnd", "17:00")
            compare(allNamed(d, "timeButtonText").map(t => t.text), ["17:00", "17:00"], "an end before the start moves the start")
            pickTime(d, "shiftEnd", "18:00")
            verify(findChild(d, "addShift").interactive)
        }

        function test_deleteAndSave() {
            const d = open({ isEditing: true, initialRanges: [{ start: 480, end: 720 }, { start: 780, end: 960 }] })
            compare(rows(d).length, 2)
            // The row's delete action removes the range at once.
            deleteRow(d, 1)
            compare(rows(d), [["08:00", "12:00"]])
            deleteRow(d, 0)
            verify(findChild(d, "noShiftsOnDay").visible)
            mouseClick(button(d, "Speichern"))
            waitForDialogs(0)
            compare(root.saved.length, 1)
            compare(root.saved[0].day, d16)
            compare(root.saved[0].ranges, [], "an emptied day is handed over empty")

            const again = open()
            mouseClick(button(again, "Abbrechen"))
            waitForDialogs(0)
            compare(root.saved.length, 1, "cancel hands nothing over")
        }

        // Without an injected timer the notice goes by itself after two seconds.
        function test_theNoticeGoesAfterTwoSeconds() {
            const d = open({ initialRanges: [{ start: 480, end: 720 }] }, true)
            mouseClick(findChild(d, "addShift"))
            verify(d.notice.active)
            wait(1500)
            verify(d.notice.active)
            tryVerify(() => !d.notice.active, 10000)
        }
    }
}
