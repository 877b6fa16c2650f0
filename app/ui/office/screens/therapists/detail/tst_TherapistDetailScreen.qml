import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1280
    height: 1500
    property int chosen: -1

    TestTherapistDetail { id: samples }
    TestClock { id: clock }
    UrlCatcher { id: catcher }

    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component {
        id: screenComponent
        TherapistDetailScreen { anchors.fill: parent; navigator: nav }
    }
    Component { id: pageComponent; TherapistDetailPage {} }
    Component { id: masterTabComponent; TherapistMasterDataTab {} }
    DialogLayer {}

    TestCase {
        name: "TherapistDetailScreen"
        when: windowShown

        function init() {
            clock.setNow(new Date(2026, 2, 11, 9, 20))
            nav.pops = 0
            ToastOverlayModel.clear()
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            samples.scriptAvatarGenerator(false)
            clock.reset()
        }
        function find(item, name) {
            if (!item) return null
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const r = find(item.children[i], name)
                if (r) return r
            }
            return null
        }
        function findAll(item, name, out) {
            out = out || []
            if (!item) return out
            if (item.objectName === name && item.visible) out.push(item)
            for (let i = 0; i < item.children.length; ++i) findAll(item.children[i], name, out)
            return out
        }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, root)
            samples.open(screen.model, kind)
            tryVerify(() => screen.pageValues.tabs !== undefined)
            waitForRendering(screen)
            settle(screen)
            return screen
        }
        function detailOf(screen) { return screen.page }
        // Until the tab pages stand still on the selected tab.
        function settle(screen) {
            const pages = find(screen, "tabPages")
            if (pages) tryVerify(() => pages.settled && pages.currentIndex === detailOf(screen).selection.index)
        }
        function labels(screen) { return screen.tabItems.map(t => t.label) }
        function bar(screen) { return [detailOf(screen).primaryActionLabel, detailOf(screen).action1Label] }
        function selectTab(screen, index) {
            detailOf(screen).selection.select(index)
            screen.model.setActiveTab(index)
            settle(screen)
        }
        function dialogItem() {
            const layer = findChild(root, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            return scrim.contentHolder.children[0]
        }

        // ---- Tabs, badges, bar, Esc

        function test_tabs_follow_the_roles_data() {
            return [
                { tag: "physiotherapy and Heilpraktiker", kind: "admin",
                  labels: ["Stammdaten", "Arbeitszeiten", "Abwesenheiten", "Behandlungen", "Heilpraktiker"] },
                { tag: "Heilpraktiker alone", kind: "hponly",
                  labels: ["Stammdaten", "Arbeitszeiten", "Abwesenheiten", "Heilpraktiker"] },
                { tag: "physiotherapy and sport", kind: "sport",
                  labels: ["Stammdaten", "Arbeitszeiten", "Abwesenheiten", "Behandlungen"] },
                { tag: "no roles", kind: "noroles", labels: ["Stammdaten", "Arbeitszeiten", "Abwesenheiten"] },
            ]
        }
        function test_tabs_follow_the_roles(data) {
            const screen = open(data.kind)
            compare(labels(screen), data.labels)
            const treatments = screen.tabItems.find(t => t.label === "Behandlungen")
            if (treatments) verify(treatments.iconRounded)
        }

        function test_a_ticked_role_adds_its_tab_at_once() {
            const screen = open("noroles-edit")
            compare(labels(screen).length, 3)
            mouseClick(find(find(screen, "roleEditRow_sport_therapist"), "roleCheckbox"))
            tryCompare(screen.tabItems, "length", 4)
            compare(labels(screen)[3], "Behandlungen")
        }

        function test_badges_data() {
            return [
                { tag: "without working hours", kind: "nohours", tab: 1, count: 1, hint: "" },
                { tag: "one request", kind: "admin", tab: 2, count: 1, hint: "1 offener Abwesenheits-Antrag" },
                { tag: "two requests", kind: "tworequests", tab: 2, count: 2, hint: "2 offene Abwesenheits-Anträge" },
                { tag: "two requests without the right", kind: "reception-noabsencerights-tworequests", tab: 2, count: -1 },
                { tag: "working hours", kind: "admin", tab: 1, count: -1 },
            ]
        }
        function test_badges(data) {
            const screen = open(data.kind)
            const badge = screen.tabItems[data.tab].badge
            if (data.count < 0) {
                verify(!badge)
                return
            }
            compare(badge.count, data.count)
            compare(badge.tone, MainNavBadgeTone.Error)
            compare(badge.hint, data.hint)
            const tabBadges = findAll(screen, "tabBadge")
            verify(tabBadges.length >= 1)
        }

        function test_bottom_bar_by_tab_and_state_data() {
            return [
                { tag: "master data", kind: "admin", tab: 0, bar: ["Bearbeiten", ""] },
                { tag: "master data in edit mode", kind: "admin-edit", tab: 0, bar: ["Speichern", "Abbrechen"] },
                { tag: "master data of a colleague", kind: "colleague", tab: 0, bar: ["", ""] },
                { tag: "own master data", kind: "own", tab: 0, bar: ["Bearbeiten", ""] },
                { tag: "working hours", kind: "admin", tab: 1, bar: ["", ""] },
                { tag: "absences", kind: "admin", tab: 2, bar: ["Abwesenheit erstellen", ""] },
                { tag: "own absences", kind: "own", tab: 2, bar: ["Abwesenheit beantragen", ""] },
                { tag: "absences of a colleague", kind: "colleague", tab: 2, bar: ["", ""] },
                { tag: "reception without managing therapists", kind: "reception-nomanage", tab: 2, bar: ["", ""] },
                { tag: "treatments", kind: "admin", tab: 3, bar: ["Bearbeiten", ""] },
                { tag: "Heilpraktiker at 4", kind: "admin", tab: 4, bar: ["Bearbeiten", ""] },
                { tag: "Heilpraktiker at 3", kind: "hponly", tab: 3, bar: ["Bearbeiten", ""] },
                { tag: "treatments of a colleague", kind: "colleague", tab: 3, bar: ["", ""] },
                { tag: "create mode", kind: "create", tab: 0, bar: ["Speichern", ""] },
            ]
        }
        function test_bottom_bar_by_tab_and_state(data) {
            const screen = open(data.kind)
            if (data.tab > 0) selectTab(screen, data.tab)
            compare(bar(screen), data.bar)
        }

        function test_assignment_edit_mode_switches_and_a_tab_change_ends_it() {
            const screen = open("admin-tab3")
            compare(bar(screen)[0], "Bearbeiten")
            const row = find(screen, "treatmentRow_3")
            verify(row)
            verify(!row.reacts, "outside assignment edit mode a row does nothing")
            detailOf(screen).primaryAction()
            tryCompare(screen.pageValues, "assignmentEditMode", true)
            compare(bar(screen)[0], "Fertig")
            verify(find(screen, "treatmentRow_3").reacts)
            selectTab(screen, 4)
            tryCompare(screen.pageValues, "assignmentEditMode", false)
        }

        function test_escape_in_its_three_cases() {
            // Not editing: the page closes.
            let screen = open("admin")
            screen.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(nav.pops, 1)

            // Editing without changes: edit mode ends, the page stays.
            nav.pops = 0
            screen = open("admin-edit")
            screen.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(screen.pageValues, "editMode", false)
            compare(nav.pops, 0)
            compare(DialogHost.openCount, 0)

            // Editing with changes: the discard question; "Verwerfen" restores the stored text.
            screen = open("admin-edit")
            screen.vm.firstName.text = "Kathrin"
            screen.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(DialogHost, "openCount", 1)
            compare(nav.pops, 0)
            const question = dialogItem()
            compare(question.title, "Änderungen verwerfen?")
            question.confirm()
            tryCompare(screen.pageValues, "editMode", false)
            compare(screen.vm.firstName.text, "Katrin")

            // Create mode, with typed input: the page closes.
            screen = open("create")
            screen.vm.firstName.text = "Lena"
            screen.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(nav.pops, 1)
        }

        function test_cancel_button_asks_only_with_changes() {
            const screen = open("admin-edit")
            detailOf(screen).action1()
            tryCompare(screen.pageValues, "editMode", false)
            compare(DialogHost.openCount, 0)
            screen.vm.editTherapist()
            screen.vm.phone.text = "089 99"
            compare(bar(screen), ["Speichern", "Abbrechen"])
            detailOf(screen).action1()
            tryCompare(DialogHost, "openCount", 1)
        }

        function test_grid_columns_by_width_data() {
            return [
                { tag: "699", width: 699, columns: 1 },
                { tag: "700", width: 700, columns: 2 },
                { tag: "1099", width: 1099, columns: 2 },
                { tag: "1100", width: 1100, columns: 3 },
            ]
        }
        function test_grid_columns_by_width(data) {
            const screen = open("admin")
            const tab = createTemporaryObject(masterTabComponent, root, { host: screen, width: data.width })
            compare(tab.grid.columns, data.columns)
            tryVerify(() => tab.grid.placements.length === 4)
            compare(Math.max(...tab.grid.placements) + 1, Math.min(data.columns, 4))
        }

        // ---- Create mode

        function test_create_mode_is_master_data_and_roles_for_anyone() {
            const screen = open("create-colleague")
            compare(screen.tabItems.length, 0)
            compare(detailOf(screen).title, "Neuen Therapeuten erstellen")
            verify(!find(screen, "therapistHeader"))
            verify(find(screen, "createForm"))
            mouseClick(find(find(screen, "roleEditRow_heilpraktiker"), "roleCheckbox"))
            tryCompare(screen.vm.state.roles, "length", 1)
            compare(screen.vm.state.roles[0], "heilpraktiker")
            // An empty first name stops the save with its message.
            screen.vm.firstName.text = "   "
            detailOf(screen).primaryAction()
            compare(find(screen, "firstNameField").errorText, "Vorname ist ein Pflichtfeld")
            compare(screen.pageValues.saving, false)
        }

        // ---- Header

        function test_header_initials_and_gendered_pills() {
            let screen = open("nopicture")
            const header = find(screen, "therapistHeader")
            verify(header)
            compare(find(header, "avatarInitials").text, "KE")
            const pills = findAll(header, "therapistRolePill")
            compare(pills.map(p => p.label), ["Physiotherapeutin", "Heilpraktikerin"])
            compare(pills[0].tooltip, "Rolle der Therapeutin")
            verify(pills[0].iconRounded)
            screen = open("male-sport")
            compare(findAll(find(screen, "therapistHeader"), "therapistRolePill").map(p => p.label),
                    ["Physiotherapeut", "Sporttherapeut"])
            compare(findAll(find(screen, "therapistHeader"), "therapistRolePill")[0].tooltip, "Rolle des Therapeuten")
        }

        function test_picture_dialog_actions_by_right_data() {
            return [
                { tag: "with a picture", kind: "admin", buttons: ["Löschen", "Fotografieren", "Hochladen", "Avatar erstellen"] },
                { tag: "without a picture", kind: "nopicture", buttons: ["Fotografieren", "Hochladen", "Avatar erstellen"] },
                { tag: "a colleague's page", kind: "colleague", buttons: [] },
            ]
        }
        function test_picture_dialog_actions_by_right(data) {
            const screen = open(data.kind)
            const header = find(screen, "therapistHeader")
            if (data.buttons.length === 0) {
                verify(!find(header, "therapistHeaderAvatarArea").enabled)
                return
            }
            const dialog = header.openImageDialog()
            tryCompare(dialog, "opened", true)
            const flow = find(dialog.contentItem, "avatarDialogButtons")
            const shown = []
            for (let i = 0; i < flow.children.length; ++i)
                if (flow.children[i].visible && flow.children[i].label) shown.push(flow.children[i].label)
            compare(shown, data.buttons)
            dialog.close()
        }

        function test_camera_without_a_camera_says_so() {
            const screen = open("admin")
            screen.openAvatarCamera()
            tryCompare(DialogHost, "openCount", 1)
            const error = findChild(dialogItem(), "cameraError")
            verify(error)
            tryCompare(error, "text", "Keine Kamera gefunden.")
        }

        function test_generated_avatar_is_uploaded() {
            samples.scriptAvatarGenerator(true)
            const screen = open("admin")
            const dialog = screen.openAvatarGenerator()
            tryCompare(dialog, "opened", true)
            findChild(dialog.contentItem, "avatarDescription").text = "kurze Haare, Brille"
            findChild(dialog.contentItem, "avatarGenerate").pressAction()
            tryVerify(() => findChild(dialog.contentItem, "avatarTakeOver").visible)
            findChild(dialog.contentItem, "avatarTakeOver").pressAction()
            // The sample's backend does not answer: the upload fails with its toast.
            tryVerify(() => ToastOverlayModel.count > 0, 5000)
        }

        // ---- Sections

        function test_master_data_read_and_edit() {
            const screen = open("admin")
            const email = find(screen, "emailField")
            verify(email.readMode)
            compare(email.text, "katrin.engel@praxis-am-markt.de")
            verify(email.isEmail)
            verify(find(screen, "phoneField").isPhone)
            detailOf(screen).primaryAction()
            tryCompare(screen.pageValues, "editMode", true)
            verify(!find(screen, "emailField").readMode)
            screen.vm.email.text = "kein-mail"
            screen.vm.firstName.text = ""
            detailOf(screen).primaryAction()
            compare(find(screen, "firstNameField").errorText, "Vorname ist ein Pflichtfeld")
            compare(find(screen, "emailField").errorText, "Bitte eine gültige E-Mail-Adresse eingeben.")
            compare(screen.pageValues.saving, false)
        }

        function test_roles_section_gendered_data() {
            return [
                { tag: "female", kind: "admin", label: "Heilpraktikerin", tooltip: "Die Therapeutin hat diese Rolle nicht." },
                { tag: "male", kind: "male", label: "Heilpraktiker", tooltip: "Der Therapeut hat diese Rolle nicht." },
            ]
        }
        function test_roles_section_gendered(data) {
            const screen = open(data.kind + "-sport")
            const row = find(screen, "roleRow_heilpraktiker")
            compare(find(row, "rolePill").label, "Inaktiv")
            compare(find(row, "rolePill").tooltip, data.tooltip)
            compare(screen.pageValues.roles[1].label, data.label)
            compare(find(find(screen, "roleRow_physiotherapist"), "rolePill").label, "Aktiv")
        }

        function test_roles_editable_only_by_an_admin() {
            const screen = open("reception-edit")
            const box = find(find(screen, "roleEditRow_heilpraktiker"), "roleCheckbox")
            verify(!box.interactive)
        }

        function test_color_section_and_picker_data() {
            return [
                { tag: "Grün", kind: "admin", name: "Grün", selected: "Ausgewählt: Grün" },
                { tag: "Petrol kept", kind: "petrol", name: "Petrol", selected: "Ausgewählt: Petrol" },
            ]
        }
        function test_color_section_and_picker(data) {
            const screen = open(data.kind)
            const section = find(screen, "therapistColorSection")
            compare(find(section, "colorName").text, data.name)
            verify(find(section, "colorLine").text.indexOf(" · kennzeichnet Katrin in allen Ansichten") > 0)
            screen.openColorPicker()
            tryCompare(DialogHost, "openCount", 1)
            const picker = dialogItem()
            compare(findAll(picker, "swatch_1").length + findAll(picker, "swatch_2").length, 0)
            compare([0, 3, 4, 5, 6, 7, 8, 9].filter(i => find(picker, "swatch_" + i) !== null).length, 8)
            compare(find(picker, "colorPickerChoice").text, data.selected)
            verify(find(picker, "colorPickerText").text.indexOf("Katrin Engel") > 0)
        }

        function test_picker_with_a_foreign_colour_selects_nothing() {
            DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/therapists/detail/views/PredefinedColorPickerDialog.qml",
                                  { currentColor: "#123456", chosenAction: i => root.chosen = i })
            tryCompare(DialogHost, "openCount", 1)
            const picker = dialogItem()
            compare(find(picker, "colorPickerChoice").text, "Keine Farbe ausgewählt")
            compare(find(picker, "colorPickerText").text,
                    "Diese Farbe kennzeichnet den Therapeuten in Kalender, Terminen und Patientenliste.")
            mouseClick(find(picker, "swatch_6"))
            compare(find(picker, "colorPickerChoice").text, "Ausgewählt: Amber")
            picker.confirmButton.pressAction()
            compare(root.chosen, 6)
        }
        function test_colour_change_only_for_an_admin() {
            verify(find(open("admin"), "colorChange"))
            verify(!find(open("reception"), "colorChange"))
        }

        function test_admin_section_data() {
            return [
                { tag: "with PIN", kind: "admin", pin: "• • • •", button: "PIN ändern" },
                { tag: "without PIN", kind: "nopin", pin: "Noch kein PIN", button: "PIN vergeben" },
                { tag: "test practice", kind: "testpractice", pin: "• • • •", button: "" },
                { tag: "test practice without PIN", kind: "testpractice-nopin", pin: "Noch kein PIN", button: "" },
            ]
        }
        function test_admin_section(data) {
            const screen = open(data.kind)
            const admin = find(screen, "therapistAdminSection")
            compare(find(admin, "pinValue").text, data.pin)
            const pinButton = find(admin, "pinButton")
            compare(pinButton ? pinButton.label : "", data.button)
            compare(find(admin, "vacationDaysValue").text, "30")
            compare(find(admin, "activeButton").label, "Therapeut deaktivieren")
            verify(!find(admin, "recordHistoryButton"), "the history shows nothing yet")
        }

        function test_admin_section_only_for_admins_and_digits_only() {
            verify(!find(open("reception"), "therapistAdminSection"))
            const screen = open("admin-edit")
            const field = find(screen, "vacationDaysField")
            verify(field)
            field.focusInput()
            keyClick("2")
            keyClick("a")
            keyClick("8")
            keyClick("-")
            compare(screen.vm.vacationDays.text, "3028")
        }

        function test_delete_question() {
            const screen = open("admin")
            mouseClick(find(screen, "deleteTherapistButton"))
            tryCompare(DialogHost, "openCount", 1)
            const question = dialogItem()
            compare(question.title, "Soll der Therapeut Katrin Engel wirklich gelöscht werden?")
            compare(question.message, "Der Therapeut bleibt weiterhin in bestehenden Terminen sichtbar.")
            compare(question.confirmLabel, "Löschen")
            verify(question.destructive)
            question.cancel()
            tryCompare(DialogHost, "openCount", 0)
            compare(nav.pops, 0)
        }

        function test_calendar_feed_data() {
            return [
                { tag: "with a link", kind: "admin-tab1", link: true },
                { tag: "without a link", kind: "nofeed-tab1", link: false },
            ]
        }
        function test_calendar_feed(data) {
            const screen = open(data.kind)
            const feed = find(screen, "calendarFeedSection")
            verify(feed)
            verify(find(screen, "workingTimeSection"))
            compare(find(feed, "feedCreate") !== null, !data.link)
            compare(find(feed, "feedCopy") !== null, data.link)
            if (!data.link) return
            compare(find(feed, "feedUrl").text,
                    "https://backend.praxis-am-markt.de/functions/v1/calendar_feed/HalVex-Termine.ics?token=3f0c1d52-8a7e-4c1b-9e55-2b7f4a9d6c108d2e61f04b7a4c3e9f1a5b6c7d8e9f00")
            find(feed, "feedCopy").pressAction()
            compare(catcher.clipboardText(), find(feed, "feedUrl").text)
            tryCompare(ToastOverlayModel, "count", 1)
            verify(find(feed, "feedRegenerate"))
            verify(find(feed, "feedDisable"))
        }

        function test_feed_only_for_others_or_the_own_page() {
            verify(!find(open("colleague-tab1"), "calendarFeedSection"))
            verify(find(open("own-tab1"), "calendarFeedSection"))
            verify(find(open("reception-tab1"), "calendarFeedSection"))
        }

        function test_treatments_without_initial_consultations() {
            let screen = open("admin-tab3")
            const physio = find(screen, "physioTreatments")
            compare(physio.rows.map(r => r.name), ["Krankengymnastik", "Manuelle Therapie", "Manuelle Lymphdrainage 45 Minuten"])
            compare(physio.rows.map(r => r.offered), [true, true, false])
            verify(!find(screen, "sportTreatments"), "no sport therapy role")
            screen = open("notreatments-tab3")
            verify(find(find(screen, "physioTreatments"), "toServices"))
        }

        function test_service_blocks() {
            let screen = open("admin-tab4")
            verify(find(screen, "serviceBlockRow_11").checked)
            verify(!find(screen, "serviceBlockRow_12").checked)
            screen = open("noblocks-colleague-tab4")
            verify(find(screen, "toPractice"))
        }

        // ---- Absences

        function test_absence_overview_and_rows() {
            const screen = open("admin-tab2")
            const section = find(screen, "absenceSection")
            verify(section)
            compare(section.selectedYear, 2026)
            compare(find(section, "yearOverview").subtitle, "Urlaub & Abwesenheiten · 2026")
            const tiles = findAll(section, "absenceTile")
            compare(tiles.length, 6)
            compare(tiles.map(t => find(t, "tileLabel").text),
                    ["URLAUB GENOMMEN", "ZUKÜNFTIG", "KRANKHEIT", "FORTB. BEZAHLT", "FORTB. UNBEZ.", "GESAMT"])
            // 30 days a year: Jan 26 to 30 taken (5), Mar 29 to Apr 9 planned (9 working days, Good Friday and
            // Easter Monday 2026 left out).
            compare(find(tiles[0], "tileValue").text, "5")
            compare(find(tiles[0], "tileUnit").text, "/ 30 Tage")
            verify(tiles[0].highlighted)
            compare(find(section, "absenceList").subtitle, "6 Einträge · 2026")
            const request = find(section, "absenceRow_206")
            compare(find(request, "absenceStatus").label, "Beantragt")
            verify(find(request, "approveAbsence"))
            compare(find(find(section, "absenceRow_204"), "absenceStatus").label, "Aktiv")
            compare(find(find(section, "absenceRow_201"), "absenceStatus").label, "Vergangen")
            compare(find(find(section, "absenceRow_205"), "absenceStatus").label, "Geplant")
            compare(find(find(section, "absenceRow_205"), "absenceDuration").text, "12 Tage")
            compare(find(find(section, "absenceRow_201"), "absenceLine").text, "MO., 26.01. – FR., 30.01.2026 · 5 Arbeitstage")
        }

        // Rows and figures follow the stored absences while the section is shown, also when nothing else
        // on the page changes with them.
        function test_rows_and_figures_follow_the_stored_absences() {
            const screen = open("admin-tab2")
            const section = find(screen, "absenceSection")
            samples.storeAbsence(screen.model, 201, new Date(2026, 0, 26, 12), new Date(2026, 0, 30, 12), "Urlaub", true)
            tryVerify(() => !find(section, "absenceRow_201"))
            compare(find(section, "absenceList").subtitle, "5 Einträge · 2026")
            compare(find(findAll(section, "absenceTile")[0], "tileValue").text, "0")
            samples.storeAbsence(screen.model, 205, new Date(2026, 3, 1, 12), new Date(2026, 3, 2, 12), "Krankheit", false)
            tryVerify(() => find(find(section, "absenceRow_205"), "absenceDuration").text === "2 Tage")
            compare(find(find(section, "absenceRow_205"), "absenceReason").text, "Krankheit")
            samples.storeAbsence(screen.model, 208, new Date(2026, 4, 4, 12), new Date(2026, 4, 8, 12), "Fortbildung bezahlt", false)
            tryVerify(() => find(section, "absenceRow_208"))
            compare(find(section, "absenceList").subtitle, "6 Einträge · 2026")
        }

        function test_year_selector() {
            const screen = open("admin-tab2")
            const section = find(screen, "absenceSection")
            compare(section.values.years, [2026])
            section.selectedYear = 2025
            compare(find(section, "absenceList").subtitle, "0 Einträge · 2025")
            verify(find(section, "noAbsences"))
            compare(find(findAll(section, "absenceTile")[0], "tileUnit").text, "/ 30 Tage")
        }

        function test_delete_is_drawn_on_hover_and_works_without() {
            const screen = open("admin-tab2")
            const row = find(find(screen, "absenceSection"), "absenceRow_201")
            const button = row.deleteButton
            compare(button.opacity, 0)
            mouseMove(row, 20, row.height / 2)
            tryCompare(button, "opacity", 1)
            mouseMove(root, 1, 1)
            tryCompare(button, "opacity", 0)
            mouseClick(button)
            tryCompare(DialogHost, "openCount", 1)
            compare(dialogItem().title, "Abwesenheit löschen")
            compare(dialogItem().message, "Bist du sicher, dass du diese Abwesenheit löschen möchtest?")
        }

        function test_delete_dialogs_by_status_data() {
            return [
                { tag: "request, moderator", kind: "admin-tab2", id: 206, title: "Antrag ablehnen", confirm: "Ablehnen" },
                { tag: "request, own page", kind: "own-tab2", id: 206, title: "Antrag zurückziehen", confirm: "Zurückziehen" },
                { tag: "in force", kind: "admin-tab2", id: 205, title: "Abwesenheit löschen", confirm: "Löschen" },
            ]
        }
        function test_delete_dialogs_by_status(data) {
            const screen = open(data.kind)
            const section = find(screen, "absenceSection")
            section.deleteRow(section.rows.find(r => r.id === data.id))
            tryCompare(DialogHost, "openCount", 1)
            compare(dialogItem().title, data.title)
            compare(dialogItem().confirmLabel, data.confirm)
        }

        function test_rows_a_person_may_change_data() {
            return [
                { tag: "admin", kind: "admin-tab2", editable: [201, 205, 206], approve: true },
                { tag: "own page, only requests", kind: "own-tab2", editable: [206], fixed: [201, 205], approve: false },
                { tag: "reception without managing therapists", kind: "reception-nomanage-tab2", fixed: [201, 206], approve: true },
            ]
        }
        function test_rows_a_person_may_change(data) {
            const screen = open(data.kind)
            const section = find(screen, "absenceSection")
            for (const id of data.editable || []) {
                const row = find(section, "absenceRow_" + id)
                verify(row.editable, "row " + id)
                verify(find(row, "deleteAbsence"), "row " + id)
            }
            for (const id of data.fixed || []) {
                const row = find(section, "absenceRow_" + id)
                verify(!row.editable, "row " + id)
                verify(!find(row, "deleteAbsence"), "row " + id)
                verify(!find(row, "absenceRowArea").enabled, "row " + id)
            }
            compare(find(find(section, "absenceRow_206"), "approveAbsence") !== null, data.approve)
        }

        // A stored reason is read trimmed and regardless of case: the dialog opens on it, and a save that
        // changes only the end date keeps it.
        function test_a_stored_reason_in_other_letters_stays_data() {
            return [
                { tag: "blanks and lower case", stored: " krankheit ", reason: "Krankheit" },
                { tag: "capitals", stored: "URLAUB", reason: "Urlaub" },
                { tag: "no reason's label", stored: "Kein Grund angegeben", reason: "Sonstiges" },
            ]
        }
        function test_a_stored_reason_in_other_letters_stays(data) {
            const screen = open("admin-tab2")
            const section = find(screen, "absenceSection")
            samples.storeAbsence(screen.model, 305, new Date(2026, 3, 1, 12), new Date(2026, 3, 2, 12), data.stored, false)
            tryVerify(() => find(section, "absenceRow_305") !== null)
            const row = find(section, "absenceRow_305")
            compare(find(row, "absenceDuration").text, "2 Tage")
            compare(find(row, "absenceReason").text, data.reason)
            waitForRendering(screen)
            mouseClick(row, 30, 20)
            tryCompare(DialogHost, "openCount", 1)
            compare(dialogItem().initialReason, data.stored, "the row's own dialog")
            const form = findChild(dialogItem(), "addOrUpdateAbsence")
            compare(form.reason, data.reason)
            let handed = null
            const save = form.submitAction
            form.submitAction = (start, end, reason) => { handed = reason; save(start, end, reason) }
            form.endDay = form.endDay + 1
            findChild(form, "absenceSave").pressAction()
            tryCompare(DialogHost, "openCount", 0)
            compare(handed, data.reason)
        }

        // A new absence in another year turns the list to that year.
        function test_a_new_absence_turns_the_list_to_its_year() {
            const screen = open("admin-tab2")
            const section = find(screen, "absenceSection")
            compare(section.selectedYear, 2026)
            detailOf(screen).primaryAction()
            tryCompare(DialogHost, "openCount", 1)
            const form = findChild(dialogItem(), "addOrUpdateAbsence")
            form.startDay = DatePicking.dayFor(2027, 2, 1)
            form.endDay = DatePicking.dayFor(2027, 2, 3)
            findChild(form, "absenceSave").pressAction()
            tryCompare(DialogHost, "openCount", 0)
            compare(section.selectedYear, 2027)
            compare(find(section, "absenceList").subtitle, "0 Einträge · 2027")
        }

        function test_absences_of_a_colleague_stay_hidden() {
            const screen = open("colleague-tab2")
            verify(!find(screen, "absenceSection"))
        }

        function test_absence_dialogs_by_status_and_request_only_data() {
            return [
                { tag: "new absence", kind: "admin-tab2", row: 0, title: "Abwesenheit erstellen" },
                { tag: "new request", kind: "own-tab2", row: 0, title: "Abwesenheit beantragen" },
                { tag: "edit an absence", kind: "admin-tab2", row: 205, title: "Abwesenheit bearbeiten", reason: "Urlaub" },
                { tag: "edit a request", kind: "own-tab2", row: 206, title: "Antrag bearbeiten", reason: "Urlaub" },
            ]
        }
        function test_absence_dialogs_by_status_and_request_only(data) {
            const screen = open(data.kind)
            if (data.row === 0) {
                detailOf(screen).primaryAction()
            } else {
                const section = find(screen, "absenceSection")
                mouseClick(find(section, "absenceRow_" + data.row), 30, 20)
            }
            tryCompare(DialogHost, "openCount", 1)
            const dialog = dialogItem()
            compare(dialog.title, data.title)
            const form = findChild(dialog, "addOrUpdateAbsence")
            if (data.row === 0) {
                compare(form.reason, "Sonstiges")
                compare(findChild(form, "startDateButton").label, "Datum")
            } else {
                compare(form.reason, data.reason)
                verify(form.formComplete)
            }
        }
    }
}
