import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: testCase
    width: 800
    height: 600

    property var result: undefined
    property bool closed: false
    property var submitted: []

    DialogLayer {}
    TestClock { id: clock }

    Component {
        id: formComponent
        AddOrUpdateAbsence {
            width: 400
            submitAction: function(start, end, reason) { testCase.submitted = testCase.submitted.concat([[start, end, reason]]) }
        }
    }

    TestCase {
        name: "CalendarDialogs"
        when: windowShown

        readonly property string base: "qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/"

        function init() {
            testCase.result = undefined
            testCase.closed = false
            testCase.submitted = []
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            clock.reset()
        }
        function show(file, properties) {
            DialogHost.showDialog(base + file, properties).then(function(r) {
                testCase.result = r
                testCase.closed = true
            })
            tryCompare(DialogHost, "openCount", 1)
            const layer = findChild(testCase, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            wait(30)
            return scrim.contentHolder.children[0]
        }

        function test_blockerLabelClosesWithTheTypedLabel() {
            const d = show("BlockerLabelDialogContent.qml",
                           { slotLine: "Daniel Brückner · 25.03.2026, 10:00 – 10:45 Uhr", accentColor: "#577DBA" })
            compare(d.title, "Freier Termin")
            compare(d.confirmButton.label, "Erstellen")
            compare(findChild(d, "blockerSlotLine").text, "Daniel Brückner · 25.03.2026, 10:00 – 10:45 Uhr")
            d.controller.text = "Teamrunde"
            d.confirmButton.pressAction()
            tryCompare(testCase, "closed", true)
            compare(testCase.result.label, "Teamrunde")
        }

        function test_blockerLabelCancelGivesNothing() {
            const d = show("BlockerLabelDialogContent.qml", { slotLine: "x" })
            d.cancelButton.pressAction()
            tryCompare(testCase, "closed", true)
            compare(testCase.result, undefined)
        }

        function test_blockerAndOtherTherapistConfirmWithTrue_data() {
            return [
                { tag: "blocker", file: "BlockerDialog.qml", title: "Freier Termin", confirm: "Löschen", cancel: "Schließen" },
                { tag: "other", file: "OtherTherapistDialog.qml", title: "Anderer Therapeut", confirm: "Ja, erstellen", cancel: "Abbrechen" },
            ]
        }
        function test_blockerAndOtherTherapistConfirmWithTrue(row) {
            const d = show(row.file, { message: "Text" })
            compare(d.title, row.title)
            compare(d.confirmLabel, row.confirm)
            compare(d.cancelLabel, row.cancel)
            d.confirm()
            tryCompare(testCase, "closed", true)
            compare(testCase.result, true)
        }

        function test_dayNoteShowsTheHolidayAndSavesTheText() {
            const d = show("DayNoteDialogContent.qml", { title: "Tagesnotiz 06.04.2026", initialNote: "Alt", holidayLabel: "Ostermontag" })
            verify(findChild(d, "holidayHeading").visible)
            compare(findChild(d, "holidayName").text, "Ostermontag")
            compare(d.controller.text, "Alt")
            d.controller.text = "Praxis geschlossen"
            d.confirmButton.pressAction()
            tryCompare(testCase, "closed", true)
            compare(testCase.result.note, "Praxis geschlossen")
        }

        function test_dayNoteWithoutHolidayAndCancelled() {
            const d = show("DayNoteDialogContent.qml", { title: "Tagesnotiz 07.04.2026" })
            verify(!findChild(d, "holidayHeading").visible)
            d.cancelButton.pressAction()
            tryCompare(testCase, "closed", true)
            compare(testCase.result, undefined)
        }

        function test_newAbsenceStartsEmptyWithOther() {
            const f = createTemporaryObject(formComponent, testCase)
            compare(f.reason, "Sonstiges")
            compare(findChild(f, "startDateButton").label, "Datum")
            compare(findChild(f, "endTimeButton").label, "Uhrzeit *")
            compare(f.incompleteReason, "Bitte Start- und Enddatum wählen.")
            verify(!findChild(f, "absenceSave").enabled)
            f.startDay = DatePicking.dayFor(2026, 3, 25)
            compare(f.incompleteReason, "Bitte ein Enddatum wählen.")
        }

        function test_absenceReasonReadFromTheStoredText_data() {
            return [
                { tag: "the label", stored: "Fortbildung bezahlt", reason: "Fortbildung bezahlt" },
                { tag: "blanks and lower case", stored: " krankheit ", reason: "Krankheit" },
                { tag: "capitals", stored: "URLAUB", reason: "Urlaub" },
                { tag: "no label", stored: "kein grund angegeben", reason: "Sonstiges" },
            ]
        }
        function test_absenceReasonReadFromTheStoredText(row) {
            const f = createTemporaryObject(formComponent, testCase, { initialReason: row.stored })
            compare(f.reason, row.reason)
            compare(findChild(f, "absenceReason").value, row.reason)
        }

        function test_absenceRanges_data() {
            return [
                { tag: "same day without times", startMin: -1, endMin: -1, endOffset: 0, valid: true, endH: 23, endM: 59 },
                { tag: "same day 10:00 each", startMin: 600, endMin: 600, endOffset: 0, valid: false },
                { tag: "14:00 to the next day", startMin: 840, endMin: -1, endOffset: 1, valid: true, endH: 23, endM: 59 },
            ]
        }
        function test_absenceRanges(row) {
            const f = createTemporaryObject(formComponent, testCase, { initialReason: "Krankheit" })
            compare(f.reason, "Krankheit")
            const day = DatePicking.dayFor(2026, 3, 25)
            f.startDay = day
            f.startMinutes = row.startMin
            f.endDay = day + row.endOffset
            f.endMinutes = row.endMin
            compare(f.formComplete, row.valid)
            if (!row.valid) {
                compare(f.incompleteReason, "Start muss vor dem Ende liegen.")
                return
            }
            compare(f.combinedEnd.getHours(), row.endH)
            compare(f.combinedEnd.getMinutes(), row.endM)
            findChild(f, "absenceSave").pressAction()
            compare(testCase.submitted.length, 1)
            compare(testCase.submitted[0][2], "Krankheit")
            compare(testCase.submitted[0][0].getHours(), row.startMin < 0 ? 0 : Math.floor(row.startMin / 60))
        }

        function topDialogView() {
            const layer = findChild(testCase, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            return scrim.contentHolder.children[0]
        }
        // The picker a date button opens: its first, last and initial day; closed again.
        function pickerOf(form, button) {
            findChild(form, button).pressAction()
            tryCompare(DialogHost, "openCount", 1)
            wait(30)
            const picker = topDialogView()
            const range = [picker.firstDay, picker.lastDay, picker.initialDay]
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            tryCompare(form, "pickerShowing", false)
            return range
        }

        function test_absencePickersSpanFiveYearsAroundToday_data() {
            return [
                { tag: "13 March 2026", now: new Date(2026, 2, 13, 9, 0), first: [2021, 3, 13], last: [2031, 3, 13] },
                { tag: "a leap day", now: new Date(2028, 1, 29, 9, 0), first: [2023, 2, 28], last: [2033, 2, 28] },
            ]
        }
        function test_absencePickersSpanFiveYearsAroundToday(row) {
            clock.setNow(row.now)
            const f = createTemporaryObject(formComponent, testCase)
            const first = DatePicking.dayFor(row.first[0], row.first[1], row.first[2])
            const last = DatePicking.dayFor(row.last[0], row.last[1], row.last[2])
            const today = DatePicking.today()
            compare(pickerOf(f, "startDateButton"), [first, last, today])
            compare(pickerOf(f, "endDateButton"), [first, last, today])

            // A start far back opens at the first allowed day; the end picker starts there too.
            f.startDay = DatePicking.dayFor(row.now.getFullYear() - 9, 6, 1)
            compare(pickerOf(f, "startDateButton"), [first, last, first])
            compare(pickerOf(f, "endDateButton"), [first, last, first])
            // A start later than five years ahead: both pickers open at the last allowed day.
            f.startDay = DatePicking.dayFor(row.now.getFullYear() + 7, 1, 1)
            f.endDay = f.startDay + 3
            compare(pickerOf(f, "startDateButton"), [first, last, last])
            compare(pickerOf(f, "endDateButton"), [last, last, last])
            // Within the range the end picker begins with the start.
            f.startDay = today + 400
            f.endDay = 0
            compare(pickerOf(f, "endDateButton"), [today + 400, last, today + 400])
        }

        // A typed end before the start names the start; the end stays unset.
        function test_absenceEndTypedBeforeTheStartNamesTheStart() {
            clock.setNow(new Date(2028, 0, 10, 9, 0))
            const f = createTemporaryObject(formComponent, testCase)
            f.startDay = DatePicking.dayFor(2028, 2, 14)
            findChild(f, "endDateButton").pressAction()
            tryCompare(DialogHost, "openCount", 1)
            tryVerify(() => topDialogView() && topDialogView().objectName === "themedDatePicker")
            const picker = topDialogView()
            picker.toggleMode()
            picker.input.text = "10.02.2028"
            picker.confirm()
            compare(picker.errorText, "Das Ende darf nicht vor dem Beginn (14.02.2028) liegen.")
            compare(DialogHost.openCount, 1)
            picker.input.text = "16.02.2028"
            picker.confirm()
            tryCompare(DialogHost, "openCount", 0)
            tryCompare(f, "endDay", DatePicking.dayFor(2028, 2, 16))
        }

        function test_absenceDialogPresetsTheSlot() {
            const d = show("AbsenceDialog.qml", { title: "Abwesenheit für Daniel Brückner",
                                                   initialStart: new Date(2026, 2, 25, 14, 0), initialEnd: new Date(2026, 2, 25, 16, 30) })
            const f = findChild(d, "addOrUpdateAbsence")
            compare(findChild(f, "startDateButton").label, "25.03.2026")
            compare(findChild(f, "startTimeButton").label, "14:00")
            compare(findChild(f, "endTimeButton").label, "16:30")
            verify(f.formComplete)
            findChild(f, "absenceCancel").pressAction()
            tryCompare(testCase, "closed", true)
        }
    }
}
