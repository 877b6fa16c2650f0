import QtQuick
import QtTest
import Halvex

// The meetings section and its editor: order, texts, the badge letters, the hover delete, the editor's
// defaults and what it hands back.
Item {
    id: root
    width: 900
    height: 800

    property var log: []
    function record(what, value) { log = log.concat([{ what: what, value: value }]) }

    readonly property var sample: [
        { id: 3, therapistId: null, officeId: 7, createdAt: "2024-02-01T10:00:00.000", title: "Wochenplanung", weekday: 4, startMinutes: 480, endMinutes: 540 },
        { id: 1, therapistId: 12, officeId: 7, createdAt: "2024-01-05T09:00:00.000", title: "", weekday: 0, startMinutes: 840, endMinutes: 900 },
        { id: 2, therapistId: null, officeId: 7, createdAt: "2024-01-08T09:00:00.000", title: "Team", weekday: 0, startMinutes: 570, endMinutes: 600 },
        { id: 4, therapistId: null, officeId: 7, createdAt: "2024-03-01T09:00:00.000", title: "Kurz", weekday: 2, startMinutes: 425, endMinutes: 470 },
    ]

    Component {
        id: sectionComponent
        MeetingsSection {
            width: 700
            meetings: root.sample
            createAction: (title, weekday, start, end) => root.record("create", { title: title, weekday: weekday, start: start, end: end })
            updateAction: (meeting, opened) => root.record("update", { meeting: meeting, opened: opened })
            deleteAction: meeting => root.record("delete", meeting.id)
        }
    }
    DialogLayer {}

    TestCase {
        name: "MeetingsSection"
        when: windowShown

        function init() { root.log = [] }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function texts(row) {
            const out = []
            const walk = it => {
                if (it.objectName === "cellText" && it.visible && it.text !== "") out.push(it.text)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(row)
            return out
        }
        function rows(section) {
            const out = []
            for (let i = 0; i < 10; ++i) {
                const r = findChild(section, "meetingRow_" + i)
                if (!r) break
                out.push(r)
            }
            return out
        }
        function dialog() { return findChild(root, "meetingEditorDialog") }
        function openedEditor() {
            tryVerify(() => dialog() !== null && dialog().visible)
            const d = dialog()
            waitForRendering(d)
            return d
        }

        function test_rowsByWeekdayThenStart() {
            const section = createTemporaryObject(sectionComponent, root)
            compare(rows(section).map(r => texts(r).join(" ")),
                    ["Team 09:30–10:00", "Meeting 14:00–15:00", "Kurz 07:05–07:50", "Wochenplanung 08:00–09:00"])
            compare(rows(section).map(r => findChild(r, "meetingBadgeText").text), ["Mo", "Mo", "Mi", "Fr"])
            verify(!findChild(section, "meetingsEmpty").visible)
        }

        // The time spans stay whole where the row has room for them: in the narrow card of a small
        // window the title gives up the room, in a wide one the columns keep their shares.
        function test_timeSpansAreWholeWhereTheRowHasRoom_data() {
            return [
                { tag: "800x600 card", width: 376 },
                { tag: "wide card", width: 700 },
            ]
        }
        function test_timeSpansAreWholeWhereTheRowHasRoom(data) {
            const section = createTemporaryObject(sectionComponent, root, { width: data.width })
            waitForRendering(section)
            for (const row of rows(section)) {
                const span = findChild(findChild(row, "cell2"), "cellText")
                verify(span, "the span's text")
                verify(!span.truncated, span.text + " cut in " + span.width)
                // The sample's titles fit beside them.
                const title = findChild(findChild(row, "cell1"), "cellText")
                verify(!title.truncated, title.text + " cut in " + title.width)
            }
            // With room to spare the span keeps its weight: half the title's width.
            if (data.width >= 700) {
                const row = rows(section)[0]
                fuzzyCompare(findChild(row, "cell2").width * 2, findChild(row, "cell1").width, 1)
            }
        }

        function test_emptySection() {
            const section = createTemporaryObject(sectionComponent, root, { meetings: [] })
            verify(findChild(section, "meetingsEmpty").visible)
            compare(findChild(section, "meetingsEmptyHint").text,
                    "Lege wiederkehrende Team-Meetings an — sie blocken die Arbeitszeiten und erscheinen im Kalender.")
            compare(findChild(section, "meetingsEmptyHint").color.a.toFixed(2), "0.70")
            compare(rows(section).length, 0)
        }

        function test_badgeLettersByTheAccentLuminance_data() {
            return [
                { tag: "light accent", accent: "#E0F2F1", letters: "#000000" },
                { tag: "dark accent", accent: "#06675F", letters: "#ffffff" },
            ]
        }
        function test_badgeLettersByTheAccentLuminance(data) {
            const section = createTemporaryObject(sectionComponent, root, { accentColor: data.accent })
            const badge = findChild(rows(section)[0], "meetingBadge")
            verify(Qt.colorEqual(badge.color, data.accent))
            verify(Qt.colorEqual(findChild(badge, "meetingBadgeText").color, data.letters))
        }

        function test_deleteShowsOnHoverAndDeletesAtOnce() {
            const section = createTemporaryObject(sectionComponent, root)
            const row = rows(section)[2]
            compare(findChild(row, "cellIconButton"), null)  // not hovered: no button
            mouseMove(row, 20, row.height / 2)
            tryVerify(() => findChild(row, "cellIconButton") !== null)
            const button = findChild(row, "cellIconButton")
            const p = button.mapToItem(row, button.width / 2, button.height / 2)
            mouseMove(row, p.x, p.y)
            verify(findChild(row, "cellIconButton") !== null, "still shown over the button")
            mouseClick(row, p.x, p.y)
            compare(root.log.map(e => e.what + ":" + e.value), ["delete:4"])
            verify(dialog() === null, "no editor and no confirmation")
            // Without hovering first (a touch) the place of the button still deletes.
            const other = rows(section)[0]
            mouseMove(root, 1, 1)
            mouseClick(other, p.x, p.y)
            compare(root.log.map(e => e.what + ":" + e.value), ["delete:4", "delete:2"])
        }

        function test_newMeetingEditorDefaultsAndTrimmedTitle() {
            const section = createTemporaryObject(sectionComponent, root)
            mouseClick(findChild(section, "meetingCreate"))
            const d = openedEditor()
            compare(findChild(d, "dialogTitle").text, "Meeting erstellen")
            compare(d.confirmButton.label, "Erstellen")
            compare(d.cancelButton.label, "Abbrechen")
            verify(findChild(d, "weekdayChip_0").chosen)
            compare(findChild(findChild(d, "meetingStart"), "meetingTimeText").text, "09:00")
            compare(findChild(findChild(d, "meetingEnd"), "meetingTimeText").text, "10:00")
            d.titleText.text = "  Team-Besprechung  "
            mouseClick(findChild(d, "weekdayChip_1"))
            verify(findChild(d, "weekdayChip_1").chosen && !findChild(d, "weekdayChip_0").chosen)
            mouseClick(d.confirmButton)
            tryCompare(DialogHost, "openCount", 0)
            compare(root.log.length, 1)
            compare(root.log[0].what, "create")
            compare(root.log[0].value, { title: "Team-Besprechung", weekday: 1, start: 540, end: 600 })
        }

        function test_editingKeepsTheMeetingsIdentity() {
            const section = createTemporaryObject(sectionComponent, root)
            mouseClick(rows(section)[1], 200, rows(section)[1].height / 2)  // the untitled Monday meeting
            const d = openedEditor()
            compare(findChild(d, "dialogTitle").text, "Meeting bearbeiten")
            compare(d.confirmButton.label, "Speichern")
            verify(findChild(d, "weekdayChip_0").chosen)
            compare(d.startMinutes, 840)
            d.titleText.text = "Fallbesprechung"
            mouseClick(findChild(d, "weekdayChip_3"))
            d.endMinutes = 930
            mouseClick(d.confirmButton)
            tryCompare(DialogHost, "openCount", 0)
            compare(root.log[0].what, "update")
            compare(root.log[0].value.meeting, { id: 1, therapistId: 12, officeId: 7, createdAt: "2024-01-05T09:00:00.000",
                                                 title: "Fallbesprechung", weekday: 3, startMinutes: 840, endMinutes: 930,
                                                 deleted: false })
            // With the meeting as the editor opened with it: only what differs from it is saved.
            compare(root.log[0].value.opened, root.sample[1])
        }

        function test_cancelWritesNothing() {
            const section = createTemporaryObject(sectionComponent, root)
            mouseClick(findChild(section, "meetingCreate"))
            const d = openedEditor()
            mouseClick(d.cancelButton)
            tryCompare(DialogHost, "openCount", 0)
            compare(root.log.length, 0)
        }

        function test_anEndNotAfterTheStartCannotBeConfirmed() {
            const section = createTemporaryObject(sectionComponent, root)
            mouseClick(findChild(section, "meetingCreate"))
            const d = openedEditor()
            const message = findChild(d, "meetingTimesMessage")
            verify(!message.visible)
            d.endMinutes = 9 * 60  // as long as it starts
            verify(message.visible)
            compare(message.text, "Das Ende muss nach dem Beginn liegen.")
            verify(!d.confirmButton.interactive)
            mouseClick(d.confirmButton)
            compare(DialogHost.openCount, 1)
            compare(root.log.length, 0)
            d.endMinutes = 9 * 60 + 15
            verify(d.confirmButton.interactive && !message.visible)
        }

        function test_theTimePickerReplacesAChosenTimeOnly() {
            const section = createTemporaryObject(sectionComponent, root)
            mouseClick(findChild(section, "meetingCreate"))
            const d = openedEditor()
            mouseClick(findChild(d, "meetingStart"))
            tryVerify(() => findChild(root, "absenceTimePicker") !== null)
            const picker = findChild(root, "absenceTimePicker")
            compare(picker.initialMinutes, 540)
            compare(findChild(picker, "hoursWheel").model, 24)  // a 24-hour wheel
            findChild(picker, "hoursWheel").currentIndex = 14
            findChild(picker, "minutesWheel").currentIndex = 30
            mouseClick(picker.confirmButton)
            tryCompare(d, "startMinutes", 14 * 60 + 30)
            tryCompare(DialogHost, "openCount", 1)
            mouseClick(findChild(d, "meetingEnd"))
            tryVerify(() => findChild(root, "absenceTimePicker") !== null)
            mouseClick(findChild(root, "absenceTimePicker").cancelButton)
            tryCompare(DialogHost, "openCount", 1)
            compare(d.endMinutes, 600)
        }
    }
}
