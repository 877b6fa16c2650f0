import QtQuick
import QtQuick.Controls
import QtTest
import Halvex

// The absence form's time picker driven by the mouse as a desktop user drives it: the wheel, a click
// on a shown number and a drag, one after the other, over the real dialog stack.
Item {
    id: testCase
    width: 800
    height: 600

    property var result: undefined
    property bool closed: false

    DialogLayer {}

    TestCase {
        name: "AbsenceTimePicker"
        when: windowShown

        readonly property string picker: "qrc:/qt/qml/Halvex/ui/office/screens/therapists/AbsenceTimePicker.qml"
        readonly property string absenceDialog: "qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/AbsenceDialog.qml"

        function init() {
            testCase.result = undefined
            testCase.closed = false
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function topView() {
            const layer = findChild(testCase, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            return scrim.contentHolder.children[0]
        }
        function show(file, properties) {
            DialogHost.showDialog(file, properties).then(function(r) {
                testCase.result = r
                testCase.closed = true
            })
            tryCompare(DialogHost, "openCount", 1)
            wait(30)
            return topView()
        }
        function wheelOf(view, name) {
            const w = findChild(view, name)
            tryVerify(function() { return w.height > 0 && w.currentItem !== null })
            return w
        }
        function rowHeight(w) { return w.height / w.visibleItemCount }
        // Waits until the wheel has come to rest with its selected number in the middle.
        function settled(w) {
            tryVerify(function() {
                return !w.moving && w.currentItem !== null && Math.abs(w.currentItem.Tumbler.displacement) < 0.01
            }, 10000)
        }
        // A press on the centre row, moved by `rows` rows (negative: upwards) in small steps, released;
        // from and to rest.
        function drag(w, rows) {
            settled(w)
            const x = w.width / 2, y0 = w.height / 2, dy = rows * rowHeight(w)
            mousePress(w, x, y0)
            for (let i = 1; i <= 12; ++i) mouseMove(w, x, y0 + dy * i / 12, 16)
            mouseRelease(w, x, y0 + dy, Qt.LeftButton, Qt.NoModifier, 16)
            settled(w)
        }
        // Wheel notches over the wheel (positive: down, towards later times).
        function turn(w, notches) {
            for (let i = 0; i < Math.abs(notches); ++i)
                mouseWheel(w, w.width / 2, w.height / 2, 0, notches > 0 ? -120 : 120)
        }
        // A click on the shown number `rows` rows below (negative: above) the selected one, once the
        // numbers stand still.
        function clickRow(w, rows) {
            settled(w)
            mouseClick(w, w.width / 2, w.height / 2 + rows * rowHeight(w))
        }

        function test_eachMouseGestureSetsTheTime_data() {
            return [
                { tag: "wheel down a notch", wheel: "hoursWheel", start: 15 * 60, act: "turn", by: 1, hours: 16, minutes: 0 },
                { tag: "wheel up two notches", wheel: "hoursWheel", start: 15 * 60, act: "turn", by: -2, hours: 13, minutes: 0 },
                { tag: "wheel up past midnight", wheel: "hoursWheel", start: 0, act: "turn", by: -1, hours: 23, minutes: 0 },
                { tag: "wheel down past the full hour", wheel: "minutesWheel", start: 10 * 60 + 59, act: "turn", by: 1, hours: 10, minutes: 0 },
                { tag: "click below", wheel: "hoursWheel", start: 15 * 60, act: "clickRow", by: 1, hours: 16, minutes: 0 },
                { tag: "click two above", wheel: "minutesWheel", start: 15 * 60 + 30, act: "clickRow", by: -2, hours: 15, minutes: 28 },
                { tag: "drag up a row", wheel: "hoursWheel", start: 15 * 60, act: "drag", by: -1, hours: 16, minutes: 0 },
            ]
        }
        function test_eachMouseGestureSetsTheTime(row) {
            const d = show(picker, { initialMinutes: row.start })
            const w = wheelOf(d, row.wheel)
            if (row.act === "turn") turn(w, row.by)
            else if (row.act === "clickRow") clickRow(w, row.by)
            else drag(w, row.by)
            d.confirmButton.pressAction()
            tryCompare(testCase, "closed", true)
            compare(testCase.result, row.hours * 60 + row.minutes)
        }

        // The gestures one after another on one open picker: none leaves the wheels unresponsive.
        function test_gesturesFollowingEachOtherAllCount() {
            const d = show(picker, { initialMinutes: 15 * 60 })
            const hours = wheelOf(d, "hoursWheel"), minutes = wheelOf(d, "minutesWheel")
            drag(hours, -1)
            compare(hours.currentIndex, 16)
            turn(hours, 1)
            compare(hours.currentIndex, 17)
            clickRow(hours, -1)
            compare(hours.currentIndex, 16)
            drag(hours, 1)
            compare(hours.currentIndex, 15)
            turn(minutes, 3)
            compare(minutes.currentIndex, 3)
            clickRow(minutes, 1)
            compare(minutes.currentIndex, 4)
            drag(minutes, -1)
            compare(minutes.currentIndex, 5)
            d.confirmButton.pressAction()
            tryCompare(testCase, "closed", true)
            compare(testCase.result, 15 * 60 + 5)
        }

        // From the calendar's absence dialog: the end time set with the wheel reaches the form.
        function test_theWheelSetsTheEndTimeOfTheAbsenceDialog() {
            const d = show(absenceDialog, { initialStart: new Date(2026, 11, 31, 13, 0), initialEnd: new Date(2026, 11, 31, 16, 0) })
            const form = findChild(d, "addOrUpdateAbsence")
            findChild(form, "endTimeButton").pressAction()
            tryCompare(DialogHost, "openCount", 2)
            wait(30)
            const p = topView()
            const hours = wheelOf(p, "hoursWheel")
            turn(hours, -1)
            p.confirmButton.pressAction()
            tryCompare(DialogHost, "openCount", 1)
            tryCompare(findChild(form, "endTimeButton"), "label", "15:00")
            verify(form.formComplete)
        }

        // Typed entry, 24-hour: the switch takes the time along both ways; a typed text that is no time
        // keeps the dialog open and says so; Enter confirms.
        function test_typedEntry() {
            const p = show(picker, { initialMinutes: 8 * 60 + 5 })
            compare(p.mode, "wheel")
            p.firstExtraAction()
            tryVerify(() => findChild(p, "hourInput") !== null)
            const hour = findChild(p, "hourInput"), minute = findChild(p, "minuteInput")
            compare(hour.text, "08")
            compare(minute.text, "05")
            hour.text = "21"
            minute.text = "7"
            p.firstExtraAction()
            tryVerify(() => findChild(p, "hoursWheel") !== null)
            compare(wheelOf(p, "hoursWheel").currentIndex, 21)
            compare(wheelOf(p, "minutesWheel").currentIndex, 7)
            p.firstExtraAction()
            tryVerify(() => findChild(p, "hourInput") !== null)
            for (const bad of [["24", "00"], ["12", "60"], ["", "30"], ["7", ""]]) {
                findChild(p, "hourInput").text = bad[0]
                findChild(p, "minuteInput").text = bad[1]
                p.confirmButton.pressAction()
                verify(findChild(p, "timeInputError").visible, bad.join(":"))
                compare(DialogHost.openCount, 1)
            }
            compare(findChild(p, "timeInputError").text, "Bitte eine Uhrzeit zwischen 00:00 und 23:59 eingeben.")
            findChild(p, "hourInput").text = "23"
            findChild(p, "minuteInput").text = "59"
            findChild(p, "minuteInput").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(testCase, "closed", true)
            compare(testCase.result, 23 * 60 + 59)
        }
    }
}
