import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1200
    height: 900

    TestPrescriptions { id: samples }
    TestClock { id: clock }

    // The stack the page would be popped from.
    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component { id: pageComponent; PrescriptionDetailPage {} }
    Component {
        id: contentComponent
        Flickable {
            property alias content: content
            width: root.width
            height: root.height
            contentHeight: content.height
            PrescriptionDetailContent { id: content; width: parent.width - 32; x: 16 }
        }
    }
    Component {
        id: screenComponent
        PrescriptionDetailScreen { anchors.fill: parent; navigator: nav }
    }
    Component { id: rowComponent; TreatmentCountRow { width: 400 } }
    DialogLayer {}

    TestCase {
        name: "PrescriptionDetailScreen"
        when: windowShown

        function init() {
            clock.setNow(new Date(2026, 2, 13, 9, 0))
            nav.pops = 0
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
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
        function page(kind) {
            const p = createTemporaryObject(pageComponent, root)
            samples.fill(p, kind)
            return p
        }
        function content(kind, screenWidth) {
            const f = createTemporaryObject(contentComponent, root)
            f.content.model = page(kind)
            f.content.screenWidth = screenWidth
            return f.content
        }
        function topDialog() {
            const layer = findChild(root, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            return scrim.contentHolder.children[0]
        }

        function test_grid_columns_by_window_width_and_shortest_column_placement_data() {
            return [{ tag: "699", width: 699, columns: 1 }, { tag: "700", width: 700, columns: 2 },
                    { tag: "1100", width: 1100, columns: 3 }]
        }
        function test_grid_columns_by_window_width_and_shortest_column_placement(data) {
            const c = content("history", data.width)
            compare(c.columns, data.columns)
            const grid = c.grid
            tryVerify(() => grid.placements.length > 0)
            wait(50)
            grid.relayout()
            // Each card went into the column that was shortest when it came, the leftmost on a tie.
            const heights = []
            for (let i = 0; i < data.columns; ++i) heights.push(0)
            let k = 0
            const order = []
            for (let i = 0; i < grid.children.length; ++i) {
                const card = grid.children[i]
                if (!card.visible) continue
                let best = 0
                for (let j = 1; j < data.columns; ++j) if (heights[j] < heights[best]) best = j
                compare(grid.placements[k], best, "card " + card.objectName)
                compare(card.y, heights[best])
                heights[best] += card.height + 16
                order.push(card.objectName)
                ++k
            }
            // Reading order: the cards stay in the section order for keyboard focus.
            compare(order.slice(0, 4), ["gridAppointments", "gridDetails", "gridTreatments", "gridPatient"])
            compare(order[order.length - 2], "gridHistory")
            compare(order[order.length - 1], "gridAdmin")
            if (data.columns === 1) verify(grid.placements.every(p => p === 0))
        }

        function test_an_empty_read_field_enters_edit_mode_and_focuses_80_ms_later() {
            const c = content("emptyFields", 1200)
            const p = c.model
            const name = find(c, "readName")
            verify(name !== null)
            compare(name.hasValue, false)
            // A person taps what has been laid out and drawn.
            waitForRendering(c)
            mouseClick(find(name, "readFieldTapArea"))
            verify(p.editing)
            const lastName = find(c, "editLastName")
            verify(lastName !== null)
            verify(!lastName.input.activeFocus)
            tryVerify(() => lastName.input.activeFocus, 10000)
        }

        function test_escape_leaves_edit_mode_first_then_closes_the_page() {
            const screen = createTemporaryObject(screenComponent, root)
            samples.fill(screen.model, "read")
            screen.forceActiveFocus()
            screen.model.edit()
            verify(screen.model.editing)
            keyClick(Qt.Key_Escape)
            compare(screen.model.editing, false)
            compare(nav.pops, 0)
            screen.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(nav.pops, 1)
        }

        function test_the_discard_dialog_opens_once_and_any_close_clears_the_warning() {
            const screen = createTemporaryObject(screenComponent, root)
            samples.fill(screen.model, "read")
            screen.model.edit()
            screen.model.text("diagnosis").text = "Zervikalsyndrom"
            screen.model.trigger("cancelEdit")
            verify(screen.model.editWarning)
            tryCompare(DialogHost, "openCount", 1)
            // Another change while it is open opens no second one.
            screen.model.text("numberOfAppointments").text = "9"
            wait(50)
            compare(DialogHost.openCount, 1)
            compare(topDialog().title, "Änderungen verwerfen?")
            DialogHost.dismissTop()
            tryCompare(DialogHost, "openCount", 0)
            tryCompare(screen.model, "editWarning", false)
            compare(screen.discardDialogOpen, false)
            verify(screen.model.editing)
        }

        function test_the_statutory_sections_read_edit_and_their_dialogs() {
            const c = content("coPayment", 1200)
            const info = find(c, "gridGkvInfo")
            verify(info)
            compare(find(info, "readGkvCategory").value, "Erstverordnung")
            compare(find(info, "readGkvCoPayment").value, "Zuzahlungspflichtig")
            compare(find(info, "readGkvFrequency").value, "1–2×")
            compare(find(info, "readGkvLanr").label, "LANR (Arztnummer)")
            verify(find(info, "readGkvIcd10"))
            const pay = find(c, "gridGkvCoPayment")
            verify(pay)
            const rows = all(pay, "coPaymentRow").map(r => r.modelData.label)
            compare(rows, ["Erwartete Zuzahlung", "Kassiert", "Zahlungsaufforderung", "Einzugsversuch 1"])
            compare(find(pay, "coPaymentReminderButton").label, "Aufforderung erneut drucken")
            verify(find(pay, "coPaymentAttemptButton"))
            // Sixteen days after the request the failed-collection form is offered.
            compare(find(pay, "coPaymentFailedFormButton").label, "Vordruck „Erfolgloser Einzug\" drucken")
            const back = find(c, "gridGkvBackSide")
            verify(back)
            verify(find(back, "readTreatmentAbort").value.endsWith(" — Patient verzogen"))
            verify(find(back, "revertAbortButton"))
            verify(!find(back, "abortTreatmentButton"))

            // The collect dialog comes prefilled with the expected amount.
            find(pay, "collectCoPaymentButton").pressAction()
            tryCompare(DialogHost, "openCount", 1)
            compare(topDialog().title, "Zuzahlung kassieren")
            compare(topDialog().inputLabel, "Betrag in EUR")
            compare(topDialog().inputController.text, "32,03")
            compare(topDialog().confirmLabel, "Kassieren & Quittung")
            // A wrong amount keeps the dialog open with the field's message and what was typed.
            const input = topDialog().input
            tryVerify(() => input.activeFocus)
            input.selectAll()
            for (const ch of "12,6,5") keyClick(ch)
            input.insert(input.cursorPosition, "€")  // no key of the test's keyboard gives it
            keyClick("x")
            compare(topDialog().inputController.text, "12,6,5€x")
            mouseClick(topDialog().confirmButton)
            wait(50)
            compare(DialogHost.openCount, 1)
            compare(topDialog().inputError, "Ungültiger Betrag")
            compare(topDialog().inputController.text, "12,6,5€x")
            compare(input.text, "12,6,5€x")
            // Typing again takes the message away.
            keyClick(Qt.Key_Backspace)
            compare(topDialog().inputError, "")
            DialogHost.dismissTop()
            tryCompare(DialogHost, "openCount", 0)

            // Edit mode: the drop-downs and fields; a dentist's form names its number and drops ICD-10.
            c.model.edit()
            tryVerify(() => find(info, "editGkvCategory") !== null)
            compare(find(info, "editGkvCategory").valueText, "Erstverordnung")
            verify(find(info, "editGkvIcd10"))
            c.model.setGkvCategory("follow_up")
            compare(find(info, "editGkvCategory").valueText, "Folgeverordnung")
            c.model.setFormType("dentist")
            tryCompare(find(info, "editGkvLanr"), "label", "Zahnarztnummer")
            verify(!find(info, "editGkvIcd10"))
        }

        function test_a_collected_co_payment_offers_only_the_correction() {
            const c = content("coPaymentCollected", 1200)
            const pay = find(c, "gridGkvCoPayment")
            verify(pay)
            compare(find(pay, "collectCoPaymentButton").label, "Neu kassieren (Korrektur)")
            verify(!find(pay, "coPaymentReminderButton"))
            verify(!find(pay, "coPaymentFailedFormButton"))
            const values = all(pay, "coPaymentRow").map(r => r.modelData.label + ": " + r.modelData.value)
            verify(values.indexOf("Quittung: Z500-1") >= 0, values)
            compare(find(find(c, "gridGkvBackSide"), "readTreatmentAbort").value, "Nein")
            verify(find(find(c, "gridGkvBackSide"), "abortTreatmentButton"))
        }

        function test_count_row_buttons_stop_at_1_and_999_and_typed_values_are_kept() {
            const reported = []
            const row = createTemporaryObject(rowComponent, root, { rowCount: 1, editing: true, countAction: v => reported.push(v) })
            const minus = find(row, "countMinus")
            compare(minus.interactive, false)
            row.bump(1)
            compare(row.field.text, "2")
            compare(reported, [2])
            row.field.text = "998"
            row.bump(1)
            row.bump(1)
            compare(row.field.text, "999")
            compare(reported, [2, 999, 999])
            // A typed value has no upper limit; leaving the field reports it.
            row.rowCount = 999
            row.field.forceActiveFocus()
            row.field.text = "1500"
            row.forceActiveFocus()
            compare(reported[reported.length - 1], 1500)
            compare(row.field.text, "1500")
            // An empty field falls back to the count; below 1 becomes 1.
            row.rowCount = 1500
            row.field.forceActiveFocus()
            row.field.text = ""
            row.forceActiveFocus()
            compare(row.field.text, "1500")
            row.field.forceActiveFocus()
            row.field.text = "0"
            row.forceActiveFocus()
            compare(reported[reported.length - 1], 1)
            // A new count shows unless the user is typing.
            row.field.forceActiveFocus()
            row.field.text = "12"
            row.rowCount = 7
            compare(row.field.text, "12")
            row.forceActiveFocus()
            row.rowCount = 8
            compare(row.field.text, "8")
        }

        function test_count_rows_keep_their_field_while_the_list_changes() {
            const c = content("edit", 1200)
            const p = c.model
            const first = find(c, "treatment-count-11")
            const second = find(c, "treatment-count-13")
            verify(first !== null && second !== null)
            compare(first.field.text, "6")
            first.field.text = "8"
            p.removeTreatment(11)
            tryVerify(() => find(c, "treatment-count-11") === null)
            compare(find(c, "treatment-count-13"), second)
            p.setTreatments([13, 14])
            tryVerify(() => find(c, "treatment-count-14") !== null)
            compare(find(c, "treatment-count-13"), second)
            // A new treatment starts with the count the view model gives it.
            const added = p.treatments.rows.filter(r => r.id === 14)[0]
            compare(find(c, "treatment-count-14").field.text, String(added.count))
        }

        function test_patient_inputs_stand_in_one_column_below_450_data() {
            return [{ tag: "449", width: 449, narrow: true }, { tag: "450", width: 450, narrow: false }]
        }
        function test_patient_inputs_stand_in_one_column_below_450(data) {
            const c = content("edit", data.width)
            const section = find(c, "gridPatient")
            section.screenWidth = data.width
            wait(50)
            const y = name => find(section, name).y
            if (data.narrow) {
                verify(y("editFirstName") < y("editLastName"))
                verify(y("editLastName") < y("editBirthDate"))
                verify(y("editBirthDate") < y("editZip"))
                verify(y("editStreet") < y("editHouseNumber"))
            } else {
                compare(y("editFirstName"), y("editLastName"))
                compare(y("editZip"), y("editCity"))
                compare(y("editStreet"), y("editHouseNumber"))
                verify(y("editBirthDate") > y("editStreet"))
            }
        }

        function test_history_shows_the_type_column_only_for_mixed_types() {
            const same = content("history", 1200)
            compare(find(same, "historyHeader").shownColumns.map(c => c.title), ["Rezept vom", "Termine", "Status"])
            compare(all(same, "historyRow").length, 3)
            const mixed = content("mixedHistory", 1200)
            const header = find(mixed, "historyHeader")
            header.screenWidth = 1200
            compare(header.shownColumns.map(c => c.title), ["Rezept vom", "Rezepttyp", "Termine", "Status"])
            header.screenWidth = 799
            compare(header.shownColumns.map(c => c.title), ["Rezept vom", "Termine", "Status"])
        }

        function test_the_three_delete_dialogs_data() {
            return [
                { tag: "billed", kind: "billed", billed: true, title: "Rezept ist abgerechnet", confirm: "Verstanden" },
                { tag: "with appointments", kind: "read", billed: false, title: "Soll das Rezept wirklich gelöscht werden?", confirm: "Löschen" },
                { tag: "without appointments", kind: "noAppointments", billed: false, title: "Rezept löschen?", confirm: "Löschen" },
            ]
        }
        function test_the_three_delete_dialogs(data) {
            const c = content(data.kind, 1200)
            const admin = find(c, "gridAdmin")
            verify(admin !== null)
            admin.askDelete()
            tryCompare(DialogHost, "openCount", 1)
            wait(30)
            const d = topDialog()
            compare(d.title, data.title)
            compare(d.confirmLabel, data.confirm)
            compare(d.showsCancel, !data.billed)
        }

        function test_appointments_sort_first_tap_descending() {
            const c = content("read", 1200)
            const section = find(c, "gridAppointments")
            const starts = () => section.rows.map(r => r.start)
            const initial = starts()
            verify(initial.length === 5)
            const header = find(section, "appointmentsHeader")
            header.tap(1)
            compare(section.sortKey, "status")
            compare(section.ascending, false)
            const labels = section.rows.map(r => r.statusLabel)
            const sorted = labels.slice().sort().reverse()
            compare(labels, sorted)
            header.tap(1)
            compare(section.ascending, true)
            header.tap(0)
            compare(section.sortKey, "date")
            compare(section.ascending, false)
            compare(starts(), initial.slice().reverse())
        }

        function test_reports_and_notes_empty_states() {
            const p = page("upcoming")
            const reports = createTemporaryObject(Qt.createComponent("qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/prescriptiondetail/views/PrescriptionReportsTab.qml"),
                                                  root, { model: p, width: 600, height: 600 })
            verify(reports !== null)
            compare(reports.empty, true)
            verify(find(reports, "reportsEmpty") !== null)
            // find() sees only shown items.
            verify(find(reports, "openAppointmentButton") !== null)
            verify(find(reports, "reportsEmptyHint") !== null)
            compare(find(reports, "createCurrentReportButton"), null)

            // On the appointment page the empty tab offers this appointment's own report instead.
            const opened = []
            reports.model = { reports: { missing: [], cards: [], openId: 4 }, markedAppointmentId: 7,
                              openReport: id => opened.push(id), openAppointment: id => opened.push(-id) }
            compare(find(reports, "reportsEmptyHint"), null)
            compare(find(reports, "openAppointmentButton"), null)
            const create = find(reports, "createCurrentReportButton")
            verify(create !== null)
            compare(create.label, "Bericht für diesen Termin erstellen")
            create.pressAction()
            compare(opened, [7])
            reports.model = p

            const notes = createTemporaryObject(Qt.createComponent("qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/prescriptiondetail/views/PrescriptionNotesTab.qml"),
                                                root, { notes: p.notes, width: 600, height: 600 })
            verify(find(notes, "notesEmpty") !== null)

            const read = page("read")
            reports.model = read
            compare(reports.empty, false)
            compare(all(reports, "missingReportLine").length, 2)
            compare(all(reports, "reportCard").length, 1)
            notes.notes = read.notes
            compare(all(notes, "noteCard").length, 2)
        }
    }
}
