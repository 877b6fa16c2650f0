import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1200
    height: 900

    TestAppointmentDetail { id: samples }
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
        AppointmentDetailScreen {
            anchors.fill: parent
            property string kind: "planned"
            // The switcher sets the appointment it builds before it builds it.
            prepare: (model, appointment) => samples.fill(model, kind, switcher.current.id)
        }
    }
    Component {
        id: textInputComponent
        TextInput { width: 100; height: 20; text: "abc" }
    }
    DialogLayer {}

    TestCase {
        name: "AppointmentDetailScreen"
        when: windowShown

        function init() {
            clock.setNow(new Date(2026, 2, 11, 9, 20))
            stack.backs = 0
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

        function open(kind) {
            const screen = createTemporaryObject(screenComponent, stack, { kind: kind, target: samples.target(kind) })
            verify(screen.switcher.content !== null)
            // The page draws its first frame, then builds the shown tab.
            tryVerify(() => all(screen, "tabPageLoader").some(l => l.status === Loader.Ready))
            return screen
        }
        function content(screen) { return screen.switcher.content }
        function detail(screen) { return content(screen).detailItem }
        function labels(screen) { return content(screen).tabItems.map(t => t.label) }
        function selectKind(screen, kind) {
            const tabs = content(screen).tabItems
            for (let i = 0; i < tabs.length; ++i)
                if (tabs[i].kind === kind) {
                    detail(screen).selection.select(i)
                    content(screen).model.setActiveTab(i)
                    return
                }
            fail("no tab " + kind)
        }
        function barLabels(screen) {
            const d = detail(screen)
            return [d.primaryActionLabel, d.action4Label, d.action3Label, d.action2Label]
        }

        function topDialog() {
            const layer = findChild(root, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            return scrim.contentHolder.children[0]
        }

        function test_the_room_dialog_marks_the_current_choice_and_closes_on_a_tap() {
            const screen = open("planned")
            content(screen).model.trigger("room")
            tryCompare(DialogHost, "openCount", 1)
            const dialog = topDialog()
            compare(dialog.title, "Raum zuweisen")
            const options = all(dialog, "choiceOption")
            compare(options.length, 3)
            compare(dialog.options.map(o => o.label), ["Kein Raum", "Raum 1", "Gerätefläche"])
            compare(dialog.options.map(o => o.selected), [true, false, false])
            options[1].children[options[1].children.length - 1].clicked(null)
            tryCompare(DialogHost, "openCount", 0)
        }

        function test_the_treatments_dialog_offers_the_therapy_types_treatments_with_the_linked_ones_checked() {
            const screen = open("none")
            content(screen).model.trigger("treatments")
            tryCompare(DialogHost, "openCount", 1)
            const dialog = topDialog()
            compare(dialog.options.map(o => o.name), ["Krankengymnastik", "Manuelle Lymphdrainage 45 Min.", "Wärmetherapie"])
            compare(dialog.selection, [11, 13])
            dialog.toggle(13, false)
            dialog.toggle(12, true)
            compare(dialog.selection.slice().sort(), [11, 12])
            dialog.confirmAction()
            tryCompare(DialogHost, "openCount", 0)
        }

        function test_the_note_dialog_starts_with_the_note() {
            const screen = open("planned")
            content(screen).model.trigger("note")
            tryCompare(DialogHost, "openCount", 1)
            const dialog = topDialog()
            compare(dialog.title, "Notiz")
            compare(dialog.controller.text, "Bringt das MRT der LWS mit.")
        }

        function test_the_status_pill_and_the_status_field_open_the_status_dialog_data() {
            return [{ tag: "header pill", source: "headerStatusPill", tap: "headerStatusPillTap" },
                    { tag: "status field", source: "fieldStatus", tap: "overviewFieldTap" }]
        }
        function test_the_status_pill_and_the_status_field_open_the_status_dialog(data) {
            const screen = open("planned")
            tryVerify(() => find(content(screen), data.source) !== null)
            const tap = find(find(content(screen), data.source), data.tap)
            verify(tap !== null && tap.enabled)
            tap.clicked(null)
            tryCompare(DialogHost, "openCount", 1)
            const dialog = topDialog()
            compare(dialog.objectName, "appointmentStatusDialog")
            compare(dialog.appointmentStatus, "planned")
            // A future appointment: neither "completed" nor "didNotShowUp", never "requested".
            compare(dialog.offeredStatuses.map(o => o.name), ["planned", "canceledByOffice", "canceledByPatient", "canceledLate"])
        }

        function test_the_type_dialog_marks_the_current_type() {
            const screen = open("heilpraktiker")
            content(screen).model.trigger("type")
            tryCompare(DialogHost, "openCount", 1)
            const dialog = topDialog()
            compare(dialog.title, "Termintyp")
            compare(dialog.options.map(o => o.label), ["Physiotherapie", "Heilpraktiker"])
            compare(dialog.options.map(o => o.selected), [false, true])
        }

        function test_the_capture_actions_open_the_camera_or_its_no_video_text_data() {
            return [{ tag: "photo", action: "primaryAction", dialog: "avatarCameraDialog", inner: "cameraView" },
                    { tag: "video", action: "action4", dialog: "videoCameraDialog", text: "Kamera nicht unterstützt" }]
        }
        function test_the_capture_actions_open_the_camera_or_its_no_video_text(data) {
            const screen = open("images")
            selectKind(screen, "media")
            tryVerify(() => typeof detail(screen)[data.action] === "function")
            detail(screen)[data.action]()
            tryCompare(DialogHost, "openCount", 1)
            const dialog = topDialog()
            compare(dialog.objectName, data.dialog)
            if (data.inner) verify(find(dialog, data.inner) !== null)
            if (data.text) compare(find(dialog, "videoUnsupported").text, data.text)
        }

        function test_changes_of_the_page_keep_its_content_and_view_model() {
            const screen = open("none")
            const shown = content(screen)
            const vm = shown.model.viewModel
            selectKind(screen, "media")
            tryVerify(() => typeof detail(screen).primaryAction === "function")
            vm.isUploadingImage = true
            tryCompare(detail(screen), "primaryAction", null)
            // A report text adds "Berichte" to an appointment without prescription: the tabs are rebuilt,
            // the content and its view model stay.
            vm.report.text = "Gut mobilisiert."
            tryVerify(() => labels(screen).join() === "Übersicht,Berichte,Beschwerden,Bilder / Videos")
            compare(screen.switcher.content, shown)
            compare(shown.model.viewModel, vm)
            compare(screen.switcher.builds, 1)
        }

        function test_the_confirmations_ask_before_they_act_data() {
            return [
                { tag: "delete", press: s => find(content(s), "deleteButton").pressAction(),
                  title: "Termin löschen?", confirm: "Löschen", cancel: "Abbrechen", destructive: true },
                { tag: "detach", press: s => find(content(s), "detachButton").pressAction(),
                  title: "Termin vom Rezept lösen?", confirm: "Lösen", cancel: "Abbrechen", destructive: true },
                { tag: "move hint", press: s => find(find(content(s), "fieldDateTime"), "overviewFieldTap").clicked(null),
                  title: "Termin verschieben", confirm: "Alles klar", cancel: "", destructive: false },
                { tag: "cancel the future ones", tab: "prescription", press: s => detail(s).action4(),
                  title: "Termine absagen", confirm: "Ja, absagen", cancel: "Abbrechen", destructive: true,
                  message: "Möchtest du wirklich alle 3 zukünftigen Termine dieses Rezepts absagen?" }
            ]
        }
        function test_the_confirmations_ask_before_they_act(data) {
            const screen = open("planned")
            if (data.tab) {
                selectKind(screen, data.tab)
                tryCompare(content(screen), "activeKind", data.tab)
            }
            data.press(screen)
            tryCompare(DialogHost, "openCount", 1)
            const dialog = topDialog()
            compare(dialog.title, data.title)
            compare(dialog.confirmLabel, data.confirm)
            compare(dialog.cancelLabel, data.cancel)
            compare(dialog.destructive, data.destructive)
            compare(dialog.maximumWidth, 380)
            if (data.message) compare(dialog.message, data.message)
            // Nothing is done before the answer: the page is still the same appointment's.
            compare(stack.backs, 0)
            compare(screen.switcher.builds, 1)
        }

        function test_tabs_are_present_by_their_conditions_data() {
            return [
                { tag: "real prescription", kind: "planned",
                  labels: ["Übersicht", "Rezept", "Berichte", "Beschwerden", "Bilder / Videos"] },
                { tag: "orphan", kind: "orphan", labels: ["Übersicht", "Weitere Termine", "Beschwerden", "Bilder / Videos"] },
                { tag: "no prescription", kind: "none", labels: ["Übersicht", "Beschwerden", "Bilder / Videos"] },
                { tag: "Heilpraktiker", kind: "heilpraktiker",
                  labels: ["Übersicht", "Beschwerden", "Heilpraktiker", "Bilder / Videos"] }
            ]
        }
        function test_tabs_are_present_by_their_conditions(data) {
            const screen = open(data.kind)
            compare(labels(screen), data.labels)
            // The orphan's badge counts its past appointment still planned, not the deleted one.
            if (data.kind === "orphan") compare(content(screen).tabItems[1].badge, 1)
        }

        function test_the_bar_follows_the_tab_kind_not_its_position_data() {
            return [
                { tag: "overview planned", kind: "planned", tab: "overview", bar: ["Status ändern", "", "", ""] },
                { tag: "overview past planned", kind: "pastPlanned", tab: "overview",
                  bar: ["Als stattgefunden", "Status ändern", "", ""] },
                { tag: "overview cancelled late", kind: "canceled", tab: "overview", bar: ["Status ändern", "", "", "Ausfallrechnung"] },
                { tag: "media of a real prescription", kind: "planned", tab: "media", bar: ["Fotografieren", "Filmen", "Hochladen", ""] },
                { tag: "media without prescription", kind: "none", tab: "media", bar: ["Fotografieren", "Filmen", "Hochladen", ""] },
                { tag: "orphan list has no actions", kind: "orphan", tab: "prescription", bar: ["", "", "", ""] },
                { tag: "prescription", kind: "planned", tab: "prescription",
                  bar: ["Im Detail öffnen", "Termine absagen", "Termine drucken", ""] }
            ]
        }
        function test_the_bar_follows_the_tab_kind_not_its_position(data) {
            const screen = open(data.kind)
            selectKind(screen, data.tab)
            tryCompare(content(screen), "activeKind", data.tab)
            compare(barLabels(screen), data.bar)
        }

        function test_a_no_show_invoice_disables_its_action_with_the_hint() {
            const screen = open("invoiced")
            const d = detail(screen)
            compare(d.action2Label, "Ausfallrechnung")
            compare(d.action2, null)
            compare(d.action2Hint, "Für diesen Termin gibt es bereits eine Ausfallrechnung.")
        }

        function test_uploading_disables_the_capture_actions() {
            const screen = open("uploading")
            selectKind(screen, "media")
            const d = detail(screen)
            tryCompare(d, "primaryActionLabel", "Fotografieren")
            compare(d.primaryAction, null)
            compare(d.action4, null)
            compare(d.action3, null)
            verify(find(content(screen), "imagesUploading") !== null)
        }

        function test_arrow_keys_move_through_the_day_once_per_slide() {
            const screen = open("planned")
            const switcher = screen.switcher
            // A slide that cannot end during the test: the presses below all fall within it.
            switcher.duration = 600000
            compare(switcher.current.id, 704)
            compare(content(screen).pageValues.therapistDay.label, "Heute: Eva · 2 von 3")
            content(screen).forceActiveFocus()
            tryVerify(() => content(screen).activeFocus)
            keyClick(Qt.Key_Right)
            compare(switcher.current.id, 602)
            compare(switcher.forward, true)
            compare(switcher.builds, 2)
            verify(switcher.switching)
            // Further presses while the slide runs are dropped, not queued.
            content(screen).forceActiveFocus()
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            compare(switcher.current.id, 602)
            compare(switcher.builds, 2)
        }

        function test_the_last_of_the_day_takes_the_key_without_a_move() {
            const screen = open("planned")
            const switcher = screen.switcher
            content(screen).forceActiveFocus()
            keyClick(Qt.Key_Right)
            tryCompare(switcher, "switching", false)
            tryCompare(switcher, "leaving", null)
            const last = content(screen)
            compare(last.pageValues.therapistDay.hasNext, false)
            compare(last.pageValues.therapistDay.nextTooltip, "Letzter Termin heute")
            last.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(switcher.current.id, 602)
            compare(switcher.builds, 2)
        }

        function test_arrow_keys_stay_with_a_focused_text_field() {
            const screen = open("planned")
            const input = createTemporaryObject(textInputComponent, content(screen))
            input.forceActiveFocus()
            input.cursorPosition = input.text.length
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Left)
            compare(screen.switcher.current.id, 704)
            compare(screen.switcher.builds, 1)
            compare(input.cursorPosition, 2)
        }

        function test_a_switch_to_the_shown_appointment_does_nothing() {
            const screen = open("planned")
            verify(!screen.switcher.switchTo(screen.switcher.current, true))
            compare(screen.switcher.switching, false)
            compare(screen.switcher.builds, 1)
        }

        function test_the_day_arrows_slide_in_from_the_side_of_the_move() {
            const screen = open("planned")
            const switcher = screen.switcher
            find(content(screen), "dayPreviousArea").clicked(null)
            compare(switcher.current.id, 601)
            compare(switcher.forward, false)
            // Moving back: the new page starts a width to the left, the old one leaves to the right.
            verify(switcher.content.x < 0)
            tryCompare(switcher, "leaving", null)
            compare(switcher.content.x, 0)
            compare(content(screen).pageValues.therapistDay.previousTooltip, "Erster Termin heute")
        }

        function test_escape_closes_the_page() {
            const screen = open("planned")
            content(screen).forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(stack.backs, 1)
        }

        function test_the_prescription_navigator_ends_are_disabled_with_hints() {
            const screen = open("planned")
            const previous = find(content(screen), "prescriptionPrevious")
            const next = find(content(screen), "prescriptionNext")
            verify(previous !== null && next !== null)
            compare(find(content(screen), "prescriptionSequenceLabel").text, "4. von 6 Terminen")
            verify(previous.pressAction !== null)
            previous.pressAction()
            compare(screen.switcher.current.id, 703)
            tryCompare(screen.switcher, "switching", false)
            tryCompare(screen.switcher, "leaving", null)
            // Two more steps back reach the first appointment of the prescription.
            for (let i = 0; i < 2; ++i) {
                find(content(screen), "prescriptionPrevious").pressAction()
                tryCompare(screen.switcher, "switching", false)
                tryCompare(screen.switcher, "leaving", null)
            }
            compare(screen.switcher.current.id, 701)
            const first = find(content(screen), "prescriptionPrevious")
            compare(first.label, "Vorheriger")
            compare(first.pressAction, null)
            compare(first.disabledHint, "Erster Termin des Rezepts")
        }

        function test_other_appointments_strike_cancelled_skip_deleted_and_lead_back_to_the_overview() {
            const screen = open("orphan")
            selectKind(screen, "prescription")
            tryVerify(() => all(content(screen), "otherAppointmentRow").length === 4)
            const starts = all(content(screen), "otherAppointmentStart")
            compare(starts.map(s => s.strikeThrough), [false, true, false, false])
            compare(starts.map(s => s.fontWeight === 800), [false, false, false, true])
            const rows = all(content(screen), "otherAppointmentRow")
            rows[3].children[1].tapAction()
            tryCompare(detail(screen).selection, "index", 0)
        }

        function test_a_blocker_has_no_patient_for_media() {
            const screen = open("blocker")
            selectKind(screen, "media")
            tryVerify(() => find(content(screen), "imagesNoPatient") !== null)
            compare(detail(screen).primaryAction, null)
        }

        function test_the_overview_hints_offer_their_actions() {
            const screen = open("pastPlanned")
            const overview = find(content(screen), "overviewTab")
            verify(find(overview, "hintRow_pastPlanned") !== null)
            verify(find(overview, "hintButton_markCompleted") !== null)
            verify(find(overview, "hintRow_reportMissing") !== null)
            const request = open("requested")
            const buttons = all(content(request), "hintButton_confirmRequest")
            compare(buttons.length, 1)
        }

        function test_the_overview_grid_columns_follow_the_width_data() {
            return [{ tag: "narrow", width: 650, columns: 1 }, { tag: "medium", width: 900, columns: 2 },
                    { tag: "wide", width: 1150, columns: 3 }]
        }
        function test_the_overview_grid_columns_follow_the_width(data) {
            const screen = open("planned")
            const overview = find(content(screen), "overviewTab")
            overview.width = data.width
            compare(overview.columns, data.columns)
            tryVerify(() => Math.max(...overview.grid.placements) === data.columns - 1)
        }
    }
}
