import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: testCase
    width: 800
    height: 600

    property var picked: []

    DialogLayer {}
    TestClock { id: clock }

    Component {
        id: fieldComponent
        FieldDate {
            width: 300
            label: "Geburtsdatum"
            changedAction: function(d) { testCase.picked = testCase.picked.concat([d]) }
        }
    }
    Component {
        id: tabComponent
        Column {
            property alias before: before
            property alias date: date
            property alias readDate: readDate
            TextInput { id: before; width: 200; height: 30; activeFocusOnTab: true; text: "Name" }
            FieldDate { id: date; width: 300; label: "Unfalltag" }
            FieldDate { id: readDate; width: 300; label: "Rezeptdatum"; readMode: true }
        }
    }

    TestCase {
        name: "DateField"
        when: windowShown

        function init() {
            testCase.picked = []
            clock.setNow(new Date(2026, 2, 13, 10, 30))
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            clock.reset()
        }
        // No layout in the subtree is pending (positioners, layouts and views arrange their items when
        // polished): a click before that lands where an item stood before.
        function laidOut(item) {
            if (!item || isPolishScheduled(item)) return false
            for (let i = 0; i < item.children.length; ++i) if (!laidOut(item.children[i])) return false
            return true
        }
        function picker() {
            tryCompare(DialogHost, "openCount", 1)
            const layer = findChild(testCase, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            tryVerify(() => laidOut(scrim.contentHolder), 5000, "the picker is laid out")
            return scrim.contentHolder.children[0]
        }
        function typeDate(p, text) {
            p.input.selectAll()
            p.input.text = text
        }

        function test_startDateAndFirstView_data() {
            return [
                { tag: "birth date", isBirthday: true, back: 12775, view: "year", prefilled: false },
                { tag: "ordinary", isBirthday: false, back: 0, view: "day", prefilled: true },
            ]
        }
        function test_startDateAndFirstView(data) {
            const f = createTemporaryObject(fieldComponent, testCase, { isBirthday: data.isBirthday })
            mouseClick(f)
            const p = picker()
            compare(p.selectedDay, DatePicking.today() - data.back)
            compare(p.mode, "input")
            // A birth date not known yet is typed into an empty input: the calendar's guess is no value.
            compare(p.input.text, data.prefilled ? DatePicking.formatDay(DatePicking.today() - data.back) : "")
            compare(p.firstDay, DatePicking.dayFor(1900, 1, 1))
            compare(p.lastDay, DatePicking.today())
            mouseClick(findChild(p, "datePickerModeToggle"))
            compare(p.mode, "calendar")
            compare(p.calendarView, data.view)
            mouseClick(findChild(p, "datePickerCancel"))
            tryCompare(DialogHost, "openCount", 0)
            wait(30)
            compare(testCase.picked.length, 0)
            verify(!f.activeFocus)
        }

        function test_anUnknownBirthDateIsNotTakenByEnterAndItsHintStandsAfterTheCaret() {
            const f = createTemporaryObject(fieldComponent, testCase, { isBirthday: true })
            mouseClick(f)
            const p = picker()
            tryVerify(() => p.input.activeFocus)
            const hint = findChild(p, "datePickerHint")
            verify(hint.visible)
            verify(hint.x >= p.input.cursorRectangle.x + 2 + 1, "hint at " + hint.x)
            keyClick(Qt.Key_Return)
            compare(p.errorText, "Ungültiges Format.")
            compare(testCase.picked.length, 0)
            // A known birth date opens the picker on it.
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            const known = createTemporaryObject(fieldComponent, testCase, { isBirthday: true, value: new Date(1961, 4, 3) })
            mouseClick(known)
            compare(picker().input.text, "03.05.1961")
        }

        function test_latestDate_data() {
            return [
                { tag: "today by default", latest: null, typed: "14.03.2026", accepted: false },
                { tag: "today itself", latest: null, typed: "13.03.2026", accepted: true },
                { tag: "later limit", latest: new Date(2026, 11, 31), typed: "31.12.2026", accepted: true },
                { tag: "beyond the later limit", latest: new Date(2026, 11, 31), typed: "01.01.2027", accepted: false },
                { tag: "limit capped at 2100", latest: new Date(2200, 0, 1), typed: "02.01.2100", accepted: false },
                { tag: "before 1900", latest: null, typed: "31.12.1899", accepted: false },
            ]
        }
        function test_latestDate(data) {
            const f = createTemporaryObject(fieldComponent, testCase, { latestDate: data.latest })
            mouseClick(f)
            const p = picker()
            typeDate(p, data.typed)
            mouseClick(findChild(p, "datePickerOk"))
            if (data.accepted) {
                tryCompare(DialogHost, "openCount", 0)
                tryVerify(() => testCase.picked.length === 1)
                compare(DatePicking.formatDay(DatePicking.dayOf(testCase.picked[0])), data.typed)
            } else {
                compare(p.errorText, "Außerhalb des Zeitraums.")
                compare(DialogHost.openCount, 1)
                compare(testCase.picked.length, 0)
            }
        }

        function test_typedTextErrors() {
            const f = createTemporaryObject(fieldComponent, testCase)
            mouseClick(f)
            const p = picker()
            const bad = [["31.02.2020", "Dieses Datum gibt es nicht."], ["13-03-2026", "Ungültiges Format."],
                         ["", "Ungültiges Format."], ["1.1.20", "Ungültiges Format."]]
            for (const [text, error] of bad) {
                typeDate(p, text)
                p.input.forceActiveFocus()
                keyClick(Qt.Key_Return)
                compare(p.errorText, error, text)
            }
            typeDate(p, " 1.3.2026 ")
            keyClick(Qt.Key_Return)
            tryVerify(() => testCase.picked.length === 1)
            compare(DatePicking.dayOf(testCase.picked[0]), DatePicking.dayFor(2026, 3, 1))
        }

        function test_pickingTheShownDateCallsNothing() {
            const f = createTemporaryObject(fieldComponent, testCase, { value: new Date(2026, 2, 1) })
            compare(findChild(f, "dateText").text, "01.03.2026")
            f.forceActiveFocus()
            keyClick(Qt.Key_Space)
            const p = picker()
            compare(p.input.text, "01.03.2026")
            mouseClick(findChild(p, "datePickerOk"))
            tryCompare(DialogHost, "openCount", 0)
            wait(50)
            compare(testCase.picked.length, 0)
            verify(f.activeFocus)
        }

        function test_tabReachesTheFieldAndSpaceOpensThePicker() {
            const c = createTemporaryObject(tabComponent, testCase)
            c.before.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(c.date.activeFocus)
            compare(c.date.underline.height, 2)  // the focus mark
            wait(100)
            compare(DialogHost.openCount, 0)
            keyClick(Qt.Key_Space)
            picker()
            keyClick(Qt.Key_Escape)
            tryCompare(DialogHost, "openCount", 0)
            wait(100)
            compare(DialogHost.openCount, 0)
            // The walk goes on from the field.
            verify(c.date.activeFocus)
            compare(testCase.picked.length, 0)
            keyClick(Qt.Key_Tab)
            verify(c.before.activeFocus)
            compare(DialogHost.openCount, 0)
            // Read presentation: neither focus nor Space open anything.
            c.readDate.forceActiveFocus()
            keyClick(Qt.Key_Space)
            wait(100)
            compare(DialogHost.openCount, 0)
        }

        function test_calendarViews() {
            const f = createTemporaryObject(fieldComponent, testCase, { value: new Date(2026, 0, 20), isBirthday: true })
            mouseClick(f)
            const p = picker()
            mouseClick(findChild(p, "datePickerModeToggle"))
            compare(p.calendarView, "year")
            // The year view: the day moves into the chosen year and the month view shows it.
            p.selectYear(1984)
            compare(p.calendarView, "day")
            compare(p.selectedDay, DatePicking.dayFor(1984, 1, 20))
            mouseClick(findChild(p, "datePickerNext"))
            compare(p.displayedMonth, 2)
            const cell = findChild(p, "day_" + DatePicking.dayFor(1984, 2, 29))
            verify(cell)
            mouseClick(cell)
            compare(p.selectedDay, DatePicking.dayFor(1984, 2, 29))
            mouseClick(findChild(p, "datePickerOk"))
            tryVerify(() => testCase.picked.length === 1)
            compare(DatePicking.dayOf(testCase.picked[0]), DatePicking.dayFor(1984, 2, 29))
        }

        function test_daysAfterTheLimitCannotBeTapped() {
            const f = createTemporaryObject(fieldComponent, testCase)
            mouseClick(f)
            const p = picker()
            mouseClick(findChild(p, "datePickerModeToggle"))
            verify(!findChild(p, "datePickerNext").interactive)  // March 2026 is the last month
            mouseClick(findChild(p, "day_" + DatePicking.dayFor(2026, 3, 20)))
            compare(p.selectedDay, DatePicking.today())
        }

        function test_themedPickerReachesYear2100() {
            DialogHost.showDialog("ThemedDatePickerDialog", {})
            const p = picker()
            compare(p.lastDay, DatePicking.dayFor(2100, 1, 1))
            compare(p.startInYearView, false)
            typeDate(p, "01.01.2100")
            mouseClick(findChild(p, "datePickerOk"))
            tryCompare(DialogHost, "openCount", 0)
        }

        function test_readPresentation_data() {
            return [
                { tag: "birthday today", now: new Date(2026, 2, 13), value: new Date(1990, 2, 13), birthday: true, text: "13.03.1990 (36 Jahre)", icon: true },
                { tag: "one year", now: new Date(2026, 2, 13), value: new Date(2025, 2, 1), birthday: true, text: "01.03.2025 (1 Jahr)", icon: false },
                { tag: "29 Feb on 28 Feb", now: new Date(2025, 1, 28), value: new Date(2000, 1, 29), birthday: true, text: "29.02.2000 (24 Jahre)", icon: false },
                { tag: "29 Feb on 29 Feb", now: new Date(2028, 1, 29), value: new Date(2000, 1, 29), birthday: true, text: "29.02.2000 (28 Jahre)", icon: true },
                { tag: "no birth date", now: new Date(2026, 2, 13), value: new Date(2026, 2, 13), birthday: false, text: "13.03.2026", icon: false },
                { tag: "none", now: new Date(2026, 2, 13), value: null, birthday: true, text: "-", icon: false },
            ]
        }
        function test_readPresentation(data) {
            clock.setNow(data.now)
            const f = createTemporaryObject(fieldComponent, testCase, { readMode: true, isBirthday: data.birthday, value: data.value })
            compare(findChild(f, "readValue").text, data.text)
            compare(findChild(f, "birthdayIcon").visible, data.icon)
            mouseClick(f)
            wait(50)
            compare(DialogHost.openCount, 0)
        }

        function test_highlightWhenEmptyAndNoAsterisk() {
            const f = createTemporaryObject(fieldComponent, testCase, { highlightWhenEmpty: true })
            compare(f.underline.color, ThemeHelpers.error)
            compare(f.underline.height, 2)
            compare(f.labelItem.color, ThemeHelpers.error)
            compare(f.labelItem.asteriskTooltip, null)
            compare(findChild(f, "dateText").text, "-")
            f.value = new Date(2026, 2, 2)
            compare(f.underline.color, ThemeHelpers.secondaryColor)
            compare(f.underline.height, 1)
            compare(f.labelItem.color, ThemeHelpers.onPrimaryContainer)
        }
    }
}
