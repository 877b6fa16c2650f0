import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1200
    height: 900

    TestPatientDetail { id: samples }
    TestClock { id: clock }

    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component {
        id: screenComponent
        PatientDetailScreen { anchors.fill: parent; navigator: nav }
    }
    Component { id: pageComponent; PatientDetailPage {} }
    Component { id: tabComponent; MasterDataTab {} }
    Component { id: prescriptionsComponent; PrescriptionsTab { width: 1200; height: 700 } }
    Component { id: reportsComponent; PrescriptionReportsTab { width: 900; height: 800 } }
    Component { id: messagesComponent; MessagesTab { width: 1200; height: 700 } }
    Component { id: consentComponent; ConsentSection {} }
    Component { id: reviewComponent; ProposalReviewSection { width: 900 } }
    Component { id: bannerComponent; ProfileCompletenessBanner { width: 900; fadeDelay: 60 } }
    DialogLayer {}

    TestCase {
        name: "PatientDetailScreen"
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
        function find(item, name) {
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const r = find(item.children[i], name)
                if (r) return r
            }
            return null
        }
        // The tab pages' loaders under the item.
        function loaders(item) {
            let out = item.objectName === "tabPageLoader" ? [item] : []
            for (let i = 0; i < item.children.length; ++i) out = out.concat(loaders(item.children[i]))
            return out
        }
        function screenOf(kind) {
            const screen = createTemporaryObject(screenComponent, root)
            samples.fill(screen.model, kind)
            wait(0)
            // The page draws its first frame, then builds the shown tab (a new patient has none).
            tryVerify(() => !screen.pageValues.stored || loaders(screen).some(l => l.status === Loader.Ready))
            return screen
        }
        function barLabels(screen) {
            const d = screen.page
            return [d.primaryActionLabel, d.action1Label, d.action2Label]
        }
        function page(kind) {
            const p = createTemporaryObject(pageComponent, root)
            samples.fill(p, kind)
            return p
        }

        function review(kind) {
            const p = page(kind)
            const s = createTemporaryObject(reviewComponent, root, { viewModel: p.viewModel })
            return { page: p, section: s }
        }

        function test_proposal_review_lists_one_row_per_changed_field() {
            const r = review("proposals")
            const s = r.section
            tryCompare(s.review, "hasContent", true)
            // The title proposed by its label equals the stored one: no row.
            const keys = s.review.rows.map(row => row.key)
            compare(keys, ["street", "house_number", "phone_number", "email", "insurance_type", "beihilfe", "insured_person"])
            compare(find(s, "sectionCounter").children[0].text, "8")
            // The section counts its seven rows and the complaint proposal; the tab's badge counts the two
            // proposals and the unsigned consent.
            compare(r.page.tabs(false)[0].badge.count, 3)
            compare(find(s, "proposalTime").text, "vor 1 Stunde")
            compare(find(find(s, "proposalRow_insurance_type"), "proposalNew").text, "Privat")
            const beihilfe = find(s, "proposalRow_beihilfe")
            verify(find(beihilfe, "proposalCurrentPill"))
            compare(find(beihilfe, "proposalNew").text, "Ja")
            const insured = find(s, "proposalRow_insured_person")
            compare(find(insured, "proposalCurrentPill"), null)
            compare(find(insured, "proposalCurrent").text, "nicht hinterlegt")
            verify(find(insured, "proposalCurrent").font.italic)
            compare(find(s, "cp_952").items.map(i => i.title), ["Stechen im rechten Knie beim Treppensteigen", "Beschwerde 2"])
            compare(find(s, "cp_952").items[0].details, ["Dauer: seit 3 Wochen", "Schmerzstärke: 6/10", "stechend, ziehend"])
        }

        function test_proposal_review_buttons_by_width_data() {
            return [
                { tag: "wide", width: 900, labels: ["Alle ablehnen", "Alle übernehmen"], icons: true },
                { tag: "narrow", width: 419, labels: ["Ablehnen", "Übernehmen"], icons: false },
            ]
        }
        function test_proposal_review_buttons_by_width(data) {
            const s = review("proposals").section
            s.width = data.width
            tryCompare(s.review, "hasContent", true)
            const reject = find(s, "rejectAllProposals")
            const accept = find(s, "acceptAllProposals")
            compare([reject.label, accept.label], data.labels)
            compare(reject.icon > 0 && accept.icon > 0, data.icons)
            compare(reject.icon === 0 && accept.icon === 0, !data.icons)
        }

        function test_proposal_review_decisions_hide_rows_and_card_state_outlives_list_updates() {
            const r = review("proposals")
            const s = r.section
            tryCompare(s.review, "hasContent", true)
            mouseClick(find(find(s, "proposalRow_email"), "proposalReject"))
            tryVerify(() => find(s, "proposalRow_email") === null)
            compare(s.review.rows.length, 6)
            compare(s.review.openCount, 8)
            mouseClick(find(find(s, "complaintItem_0"), "proposalReject"))
            tryVerify(() => find(s, "complaintItem_0") === null)
            verify(find(s, "complaintItem_1"))
            // The same proposals arrive again: the decisions stay.
            samples.setProposals(r.page, true)
            compare(s.review.rows.length, 6)
            compare(find(s, "complaintItem_0"), null)
            verify(find(s, "complaintItem_1"))
        }

        function test_proposal_review_fades_out_with_its_last_content_then_collapses() {
            const none = review("read").section
            compare(none.review.hadContent, false)
            compare(none.height, 0)

            const r = review("proposals")
            const s = r.section
            tryCompare(s.review, "hasContent", true)
            const card = find(s, "proposalReviewCard")
            const shownHeight = s.height
            verify(shownHeight > 0)
            let opacityAtCollapse = -1
            s.collapsedChanged.connect(() => { if (s.collapsed) opacityAtCollapse = card.opacity })
            samples.setProposals(r.page, false)
            compare(s.review.rows.length, 7)
            tryCompare(s, "fadingOut", true)
            compare(s.height, shownHeight)
            tryCompare(card, "opacity", 0)
            tryCompare(s, "collapsed", true)
            compare(opacityAtCollapse, 0)
            tryCompare(s, "height", 0)
            compare(s.review.rows.length, 7)

            // New proposals show the section again.
            samples.setProposals(r.page, true)
            compare(s.fadingOut, false)
            compare(s.collapsed, false)
            compare(card.opacity, 1)
            tryCompare(s, "height", shownHeight)
        }

        function test_tabs_and_actions_by_patient_mode_role_and_tab_data() {
            return [
                { tag: "new patient", kind: "new", title: "Neuer Patient", tabs: 0, labels: ["Speichern", "Scannen", ""] },
                { tag: "read", kind: "read", title: "", tabs: 6, labels: ["Bearbeiten", "Terminplaner", "Patienten zusammenführen"] },
                { tag: "therapist role", kind: "therapist", title: "", tabs: 6, labels: ["Bearbeiten", "Terminplaner", ""] },
                { tag: "edit", kind: "edit", title: "", tabs: 6, labels: ["Speichern", "Scannen", "Abbrechen"] },
            ]
        }
        function test_tabs_and_actions_by_patient_mode_role_and_tab(data) {
            const screen = screenOf(data.kind)
            compare(screen.page.title, data.title)
            compare(screen.page.tabs.length, data.tabs)
            compare(barLabels(screen), data.labels)
            compare(screen.page.titleWidget !== null, data.tabs > 0)
        }

        function test_the_bar_follows_the_tab_and_reports_has_none() {
            const screen = screenOf("read")
            screen.model.setActiveTab(2)
            tryCompare(screen, "decidingTab", 2)
            compare(barLabels(screen), ["", "", ""])
            screen.model.setActiveTab(1)
            tryCompare(screen, "decidingTab", 1)
            compare(barLabels(screen), ["Rezept erstellen", "Termin ohne Rezept erstellen", ""])
            screen.model.setActiveTab(3)
            tryCompare(screen, "decidingTab", 3)
            compare(barLabels(screen), ["Erstellen", "", ""])
        }

        function test_portrait_drops_the_messages_tab_and_its_actions() {
            const p = page("read")
            compare(p.tabs(false).map(t => t.label)[5], "Nachrichten")
            compare(p.tabs(true).map(t => t.label).indexOf("Nachrichten"), -1)
            p.setActiveTab(5)
            compare(p.actions(p.takeTabRequest(false), false)[0].label, "Nachricht senden")
            compare(p.actions(p.takeTabRequest(true), true)[0].label, "Bearbeiten")
        }

        function test_the_grid_has_one_two_or_three_columns_data() {
            return [{ tag: "699", width: 699, columns: 1 }, { tag: "700", width: 700, columns: 2 },
                    { tag: "1099", width: 1099, columns: 2 }, { tag: "1100", width: 1100, columns: 3 }]
        }
        function test_the_grid_has_one_two_or_three_columns(data) {
            const tab = createTemporaryObject(tabComponent, root, { width: data.width })
            tab.model = page("read")
            compare(tab.columns, data.columns)
            tryVerify(() => tab.grid.placements.length > 0)
            compare(Math.max(...tab.grid.placements) + 1, data.columns)
        }

        // The sections' heights and columns, by objectName.
        function sectionShapes(tab) {
            const out = {}
            for (let i = 0; i < tab.grid.children.length; ++i) {
                const c = tab.grid.children[i]
                if (c.visible) out[c.objectName] = { height: Math.round(c.height), x: Math.round(c.x) }
            }
            return out
        }
        function test_after_editing_the_sections_take_their_read_heights_again() {
            const tab = createTemporaryObject(tabComponent, root, { width: 1100 })
            const p = page("read")
            tab.model = p
            tryVerify(() => tab.grid.placements.length > 0)
            wait(0)
            const before = sectionShapes(tab)
            p.edit()
            tryVerify(() => sectionShapes(tab).addressSection.height > before.addressSection.height)
            p.cancelEdit()
            tryCompare(p, "editing", false)
            wait(0)
            const after = sectionShapes(tab)
            for (const name of ["personSection", "addressSection", "appointmentSection", "additionalSection", "notesSection"])
                compare(after[name].height, before[name].height, name)
        }
        function test_a_fields_message_keeps_the_sections_in_their_columns() {
            const tab = createTemporaryObject(tabComponent, root, { width: 1100 })
            const p = page("edit")
            tab.model = p
            tryVerify(() => tab.grid.placements.length > 0)
            wait(0)
            const columns = tab.grid.placements.slice()
            const before = sectionShapes(tab)
            // A long message under the phone number lengthens "Kontakt & Adresse".
            find(tab, "editPhone").errorText = "Bitte eine gültige Telefonnummer eingeben (z. B. 0171 2345678). "
                .repeat(6)
            tryVerify(() => sectionShapes(tab).addressSection.height > before.addressSection.height + 40)
            wait(0)
            compare(tab.grid.placements, columns)
            const after = sectionShapes(tab)
            for (const name in before) compare(after[name].x, before[name].x, name)
        }

        // The tabOrder of the field that holds the keyboard focus (0 for none).
        function focusedOrder() {
            for (let it = root.Window.activeFocusItem; it; it = it.parent)
                if (it.tabOrder !== undefined) return it.tabOrder
            return 0
        }
        function test_tab_walks_the_fields_by_their_order_across_the_columns_data() {
            return [{ tag: "three columns", width: 1100 }, { tag: "one column", width: 650 }]
        }
        function test_tab_walks_the_fields_by_their_order_across_the_columns(data) {
            const tab = createTemporaryObject(tabComponent, root, { width: data.width })
            tab.model = page("edit")
            tryVerify(() => tab.grid.placements.length > 0)
            wait(0)
            const expected = [1, 2, 3, 4, 4.1, 4.2, 5, 8, 9, 10, 11, 11.5, 12, 13, 15, 16, 17, 17.3, 17.5, 19]
            find(tab, "editTitle").forceActiveFocus()
            compare(focusedOrder(), 1)
            const walked = [1]
            const date = find(tab, "editBirthDate")
            for (let i = 1; i < expected.length; ++i) {
                keyClick(Qt.Key_Tab)
                // The birth date opens its picker when it takes the focus; once it is closed without a
                // date, the walk goes on after the field.
                if (date.pickerShowing) {
                    walked.push(date.tabOrder)
                    DialogHost.dismissAll()
                    tryVerify(() => !date.pickerShowing)
                } else {
                    walked.push(focusedOrder())
                }
            }
            compare(walked, expected)
            // The last field leads back to the first, and Shift+Tab walks back.
            keyClick(Qt.Key_Tab)
            compare(focusedOrder(), 1)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(focusedOrder(), 19)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(focusedOrder(), 17.5)
            if (data.width >= 1100) {
                // The walk leaves and re-enters columns: person and address stand in different ones.
                verify(tab.grid.placements[0] !== tab.grid.placements[1])
            }
        }

        function test_a_new_patient_shows_only_the_five_sections_without_a_record() {
            const tab = createTemporaryObject(tabComponent, root, { width: 1100 })
            tab.model = page("new")
            tryVerify(() => tab.grid.placements.length === 5)
            verify(!find(tab, "completenessBanner"))
            const admin = createTemporaryObject(tabComponent, root, { width: 1100 })
            admin.model = page("read")
            tryVerify(() => admin.grid.placements.length === 10)
            verify(find(admin, "adminSection"))
        }

        function findAll(item, name, out) {
            out = out || []
            if (item.objectName === name && item.visible) out.push(item)
            for (let i = 0; i < item.children.length; ++i) findAll(item.children[i], name, out)
            return out
        }
        function test_the_prescriptions_tab_sorts_and_its_badge_counts_the_incomplete_pills() {
            const p = page("read")
            const tab = createTemporaryObject(prescriptionsComponent, root, { model: p })
            tryCompare(tab.rows, "length", 4)
            compare(tab.rows.map(r => r.date)[3], "Ohne Rezept")
            tryVerify(() => findAll(tab, "prescriptionRow").length === 4)
            const incomplete = findAll(tab, "prescriptionPill").filter(pill => pill.label === "Unvollständig")
            verify(incomplete.length > 0)
            compare(p.tabs(false)[1].badge.count, incomplete.length)
            compare(incomplete[0].tooltip, "Dem Rezept fehlen Pflichtangaben für die Abrechnung — Details im Rezept.")
            const aktiv = findAll(tab, "prescriptionPill").filter(pill => pill.label === "Aktiv")
            verify(aktiv.length > 0)
            compare(String(aktiv[0].color), "#318843")
            // The first tap on "Rezept vom" turns the order round: undated ones first, then the newest.
            const before = tab.rows.map(r => r.index)
            mouseClick(find(tab, "headerColumn0"))
            compare(tab.sortKey, "date")
            compare(tab.ascending, false)
            compare(tab.rows.map(r => r.index), before.slice().reverse())
            mouseClick(find(tab, "headerColumn0"))
            compare(tab.rows.map(r => r.index), before)
            // A tap on a row opens that prescription (the page has no context here: nothing breaks).
            mouseClick(findAll(tab, "prescriptionRow")[0])
        }

        // Prescriptions that reach the page after the tab was built (the first page opened after a start)
        // show at once.
        function test_the_prescriptions_tab_follows_prescriptions_that_arrive_after_it_was_built() {
            const p = page("empty")
            const tab = createTemporaryObject(prescriptionsComponent, root, { model: p })
            verify(find(tab, "prescriptionsEmptyMessage"))
            samples.fill(p, "read")
            tryCompare(tab.rows, "length", 4)
            tryVerify(() => findAll(tab, "prescriptionRow").length === 4)
            verify(!find(tab, "prescriptionsEmptyMessage"))
        }

        function test_the_reports_tab_lists_the_patients_reports_with_their_prescription() {
            const p = page("read")
            const tab = createTemporaryObject(reportsComponent, root, { model: p })
            tryVerify(() => findAll(tab, "reportCard").length > 0)
            const cards = findAll(tab, "reportCard")
            // Each card names the appointment's prescription in front of the therapist.
            verify(cards[0].subtitle.indexOf(" · ") > 0, cards[0].subtitle)
            verify(findAll(tab, "missingReportLine").length > 0)
            compare(p.tabs(false)[2].badge.count, findAll(tab, "missingReportLine").length)
        }

        function test_a_patient_without_prescriptions_or_mails_sees_the_empty_texts() {
            const p = page("empty")
            const tab = createTemporaryObject(prescriptionsComponent, root, { model: p })
            verify(find(tab, "prescriptionsEmptyMessage"))
            compare(p.tabs(false)[1].badge, undefined)
            const mails = createTemporaryObject(messagesComponent, root, { model: p })
            verify(find(mails, "messagesEmptyMessage"))
            verify(find(mails, "messagesTableHeader"))
            compare(p.tabs(false)[5].badge, undefined)
        }

        function test_the_messages_tab_marks_the_mails_that_need_attention() {
            const p = page("read")
            const tab = createTemporaryObject(messagesComponent, root, { model: p })
            tryVerify(() => findAll(tab, "messageRow").length === 4)
            compare(findAll(tab, "emailAttentionDot").length, 1)
            compare(p.tabs(false)[5].badge.count, 1)
            const pills = findAll(tab, "emailStatusPill").map(pill => pill.label)
            compare(pills, ["Fehlgeschlagen", "Gesendet", "Abbestellt", "Gesendet"])
            // A blank template title shows the template's identifier.
            compare(tab.rows[2].template, "birthday_greeting")
            // The failed mail opens the correction dialog with its address.
            tab.openMail(0)
            tryCompare(DialogHost, "openCount", 1)
            tab.openMail(1)
            compare(DialogHost.openCount, 1)
        }

        function test_the_correction_dialog_closes_only_on_success() {
            let answer = false
            let sent = ""
            DialogHost.showDialog("EmailCorrectionDialog", {
                statusLabel: "Fehlgeschlagen", subject: "Ihr Termin", address: "ida@alt.example",
                resendAction: a => { sent = a; return answer },
                ignoreAction: () => true
            })
            tryCompare(DialogHost, "openCount", 1)
            const dialog = find(root, "emailCorrectionDialog")
            verify(dialog)
            compare(dialog.enteredAddress, "ida@alt.example")
            dialog.runAction(() => dialog.resendAction(dialog.enteredAddress))
            compare(sent, "ida@alt.example")
            compare(DialogHost.openCount, 1)
            answer = true
            dialog.runAction(() => dialog.resendAction(dialog.enteredAddress))
            tryCompare(DialogHost, "openCount", 0)
        }

        function test_the_consent_card_by_status_session_and_width_data() {
            return [
                { tag: "both open, wide", consents: ["unsigned", "outdated"], attention: true, width: 700, short: false },
                { tag: "both open, narrow", consents: ["unsigned", "unsigned"], attention: true, width: 380, short: true },
                { tag: "therapist session", consents: ["unsigned", "unsigned"], attention: false, width: 700, short: false },
                { tag: "both agreed", consents: ["signed", "signed"], attention: false, width: 700, short: false },
            ]
        }
        function test_the_consent_card_by_status_session_and_width(data) {
            const consents = [{ key: "datenschutz", label: "Datenschutzerklärung", status: data.consents[0] },
                              { key: "einwilligung", label: "Einwilligungserklärung", status: data.consents[1] }]
            const card = createTemporaryObject(consentComponent, root, { width: data.width, consents: consents,
                                                                         attention: data.attention, pendingCount: 2 })
            compare(!!find(card, "consentButtons"), data.attention)
            compare(card.counter, data.attention ? 2 : 0)
            compare(card.darkSurface, !data.attention)
            compare(card.shortLabels, data.short)
            if (data.attention) {
                compare(find(card, "consentQuestionnaireButton").label, data.short ? "Fragebogen" : "Fragebogen für Patienten")
                compare(find(card, "consentQrButton").label, data.short ? "QR-Code" : "QR-Code erstellen")
            }
            const pills = findAll(card, "consentPill")
            const texts = { signed: "Zugestimmt", outdated: "Neue Version offen", unsigned: "Nicht zugestimmt" }
            compare(pills.map(p => p.label), data.consents.map(c => texts[c]))
            const open = pills.filter(p => p.label !== "Zugestimmt")
            for (const pill of open) compare(String(pill.color), data.attention ? "#c34a36" : "#008ea8")
        }

        function test_the_read_patient_has_one_consent_open_in_the_badge() {
            const p = page("read")
            compare(p.form.consentPending, 1)
            compare(p.form.consents.map(c => c.status), ["signed", "unsigned"])
            verify(p.form.consentAttention)
        }

        function test_escape_leaves_edit_mode_first_then_closes_the_page() {
            const screen = screenOf("read")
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

        function test_back_asks_only_with_unsaved_changes_and_the_warning_dialog_opens_once() {
            const screen = screenOf("read")
            screen.model.edit()
            screen.handleBack()
            compare(nav.pops, 1)
            screen.model.text("firstName").text = "Helena"
            screen.handleBack()
            tryCompare(DialogHost, "openCount", 1)
            DialogHost.dismissTop()
            tryCompare(DialogHost, "openCount", 0)
            compare(nav.pops, 1)
            verify(screen.model.editing)
            compare(screen.model.text("firstName").text, "Helena")

            screen.model.cancelEdit()
            verify(screen.model.editWarning)
            tryCompare(DialogHost, "openCount", 1)
            screen.model.refresh()
            wait(50)
            compare(DialogHost.openCount, 1)
            DialogHost.dismissTop()
            tryCompare(DialogHost, "openCount", 0)
            tryCompare(screen.model, "editWarning", false)
            compare(screen.discardDialogOpen, false)
        }

        function test_an_empty_read_field_enters_edit_mode() {
            const tab = createTemporaryObject(tabComponent, root, { width: 1100 })
            tab.model = page("incomplete")
            const notes = find(tab, "readNotes")
            verify(notes)
            mouseClick(find(notes, "readFieldTapArea"))
            verify(tab.model.editing)
            verify(!tab.model.highlight)
        }

        function test_a_stored_address_the_mail_field_refuses_blocks_only_once_changed() {
            const tab = createTemporaryObject(tabComponent, root, { width: 1100 })
            tab.model = page("storedInvalidEmail")
            tab.model.edit()
            tryVerify(() => find(tab, "editEmail") !== null)
            const mail = find(tab, "editEmail")
            tab.model.text("phone").text = "0171 2345678"
            verify(tab.validate())
            compare(mail.errorText, "")
            tab.model.text("email").text = "juergen@oeztuerk2"
            verify(!tab.validate())
            compare(mail.errorText, "Bitte eine gültige E-Mail-Adresse eingeben.")
            tab.model.text("email").text = " juergen@oeztuerk "
            verify(tab.validate())
            compare(mail.errorText, "")
        }

        function test_a_typed_postcode_is_five_digits() {
            const tab = createTemporaryObject(tabComponent, root, { width: 1100 })
            tab.model = page("storedInvalidEmail")
            tab.model.edit()
            tryVerify(() => find(tab, "editZip") !== null)
            const zip = find(tab, "editZip")
            tab.model.text("phone").text = "0171 2345678"
            tab.model.text("email").text = "anna@example.de"
            tab.model.text("zip").text = "7909A"
            verify(!tab.validate())
            compare(zip.errorText, "Bitte eine gültige Postleitzahl (5 Ziffern) eingeben.")
            tab.model.text("zip").text = "79098"
            verify(tab.validate())
            compare(zip.errorText, "")
        }

        function complete(p) {
            p.text("phone").text = "0171 2345678"
            p.text("houseNumber").text = "14"
            p.text("insuranceNumber").text = "A123456789"
        }
        function test_the_banner_counts_jumps_turns_green_and_fades() {
            const p = page("incomplete")
            const banner = createTemporaryObject(bannerComponent, root, { model: p })
            verify(banner.shown)
            compare(banner.missingCount, 3)
            compare(banner.total, 8)
            compare(find(banner, "bannerPercent").text, "63%")
            verify(find(banner, "bannerButton"))
            // A chip enters edit mode with the highlight.
            banner.go("phone")
            verify(p.editing)
            verify(p.highlight)
            verify(!find(banner, "bannerButton"))
            complete(p)
            tryVerify(() => banner.complete)
            compare(find(banner, "bannerTitle").text, "Daten vollständig")
            wait(150)
            verify(!banner.fading)
            verify(banner.shown)
            // Edit mode ends: 2 s (here 60 ms), then 500 ms of fading, then the space closes.
            banner.editing = false
            verify(banner.fadeScheduled)
            tryVerify(() => banner.fading, 10000)
            tryVerify(() => banner.collapsed, 10000)
            compare(banner.shown, false)
            // Incomplete again: back at once.
            p.text("houseNumber").text = ""
            verify(banner.shown)
            verify(!banner.fading)
        }

        function test_re_entering_edit_mode_cancels_the_fade() {
            const p = page("incomplete")
            const banner = createTemporaryObject(bannerComponent, root, { model: p, fadeDelay: 300 })
            complete(p)
            verify(banner.fadeScheduled)
            banner.editing = true
            verify(!banner.fadeScheduled)
            wait(400)
            verify(!banner.fading)
            banner.editing = false
            tryVerify(() => banner.fading, 10000)
        }

        function test_a_complete_patient_never_sees_the_banner() {
            const banner = createTemporaryObject(bannerComponent, root, { model: page("read") })
            verify(!banner.shown)
            compare(banner.height, 0)
        }

        function test_the_anamnesis_card_edits_with_the_page_from_the_stored_answers() {
            const screen = screenOf("read")
            const card = find(screen, "anamneseSection")
            verify(card)
            verify(!card.sectionModel.editing)
            screen.model.edit()
            verify(card.sectionModel.editing)
            compare(find(screen, "anamneseInput_occupation").controller.text, "Grafikdesignerin")
            screen.model.cancelEdit()
            verify(!screen.model.editing)
            verify(!card.sectionModel.editing)
        }

        function test_the_header_dialog_offers_delete_only_with_a_picture() {
            const screen = screenOf("read")
            const header = find(screen, "patientHeader")
            verify(header)
            const dialog = header.openPictureDialog()
            verify(dialog.opened || dialog.visible)
            verify(!dialog.hasPicture)
            dialog.close()
            header.avatarImage = "data:image;base64,iVBORw0KGgo="
            const second = header.openPictureDialog()
            verify(second.hasPicture)
            second.close()
        }
    }
}
