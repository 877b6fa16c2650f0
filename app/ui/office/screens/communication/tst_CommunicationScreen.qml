import QtQuick
import QtTest
import Halvex
import HalvexTest

// The messages screen over the sample practice: the tab set by right with its badges and the help
// request, the sent-mail list (failed first, columns by width, search, the correction dialog only for a
// single mail needing action), the letters' filter, the footer editor and its dialogs, and the settings'
// switches that wait for their values.
Item {
    id: root
    width: 1300
    height: 900

    TestCommunication { id: samples }
    Component { id: screenComponent; CommunicationScreen { anchors.fill: parent; viewModel: null } }
    DialogLayer { z: 10 }

    TestCase {
        name: "CommunicationScreen"
        when: windowShown

        function cleanup() {
            DialogHost.dismissAll()
            HelpTabRequest.clear()
        }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, root)
            screen.viewModel = samples.create(kind, screen)
            waitForRendering(screen)
            return screen
        }
        function find(item, name) {
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const r = find(item.children[i], name)
                if (r) return r
            }
            return null
        }
        function findAll(item, name, out) {
            out = out || []
            if (item.objectName === name && item.visible) out.push(item)
            for (let i = 0; i < item.children.length; ++i) findAll(item.children[i], name, out)
            return out
        }
        function selection(screen) { return findChild(screen, "communicationTabs").tabSelection }
        function select(screen, key) {
            selection(screen).select(screen.tabKeys.indexOf(key))
            waitForRendering(screen)
        }
        function badge(screen, key) {
            const tab = screen.tabList[screen.tabKeys.indexOf(key)]
            return tab && tab.badge ? tab.badge.count : 0
        }
        function dialog(name) {
            tryVerify(() => find(root, name), 5000, name + " opens")
            return find(root, name)
        }

        function test_theTabsFollowTheSettingsRightAndCarryTheirBadges_data() {
            return [
                { tag: "admin", kind: "admin", labels: ["Freigabe", "E-Mail", "Briefversand", "Feedback", "Einstellungen"],
                  badges: [3, 1, 3, 0, 0] },
                { tag: "messaging off", kind: "off", labels: ["Freigabe", "E-Mail", "Briefversand", "Feedback", "Einstellungen"],
                  badges: [3, 1, 3, 0, 1] },
                { tag: "receptionist", kind: "receptionist", labels: ["Freigabe", "E-Mail", "Briefversand", "Feedback"],
                  badges: [3, 1, 3, 0] },
                { tag: "empty practice", kind: "empty", labels: ["Freigabe", "E-Mail", "Briefversand", "Feedback", "Einstellungen"],
                  badges: [0, 0, 0, 0, 0] },
            ]
        }
        function test_theTabsFollowTheSettingsRightAndCarryTheirBadges(data) {
            const screen = open(data.kind)
            compare(screen.tabList.map(t => t.label), data.labels)
            compare(screen.tabKeys.slice(0, 4), ["terminaenderungen", "email", "briefversand", "feedback"])
            compare(screen.tabKeys.map(k => badge(screen, k)), data.badges)
            compare(selection(screen).index, 0)
        }

        function test_aHelpRequestOpensItsTabOnlyWhenItIsShown() {
            HelpTabRequest.requestTab("nachrichten", "einstellungen")
            const screen = open("admin")
            compare(screen.tabKeys[selection(screen).index], "einstellungen")
            const desk = open("receptionist")
            compare(selection(desk).index, 0)
            HelpTabRequest.clear()
            HelpTabRequest.requestTab("nachrichten", "briefversand")
            compare(selection(open("receptionist")).index, 2)
        }

        function test_failedMailsComeFirstTheColumnsFollowTheWidthAndTheSearchFilters() {
            const screen = open("admin")
            select(screen, "email")
            const tab = findChild(screen, "sentEmailsTab")
            tryVerify(() => tab.rows.length === 5)
            compare(tab.rows.map(r => r.title), ["Anna Berger", "Jonas Keller", "Lea Wagner", "3 Empfänger", "Tim Schulz"])
            compare(tab.rows.map(r => r.opensCorrection), [true, false, false, false, false])
            compare(tab.rows[3].avatarLabel, "3")
            compare(tab.rows[0].avatarLabel, "AB")
            const card = findChild(tab, "sentEmailListCard")
            const header = findChild(card, "sentEmailListHeader")
            for (const c of [{ width: 650, titles: ["Patient", "Betreff", "Status"] },
                             { width: 800, titles: ["Patient", "E-Mail", "Betreff", "Status"] },
                             { width: 1000, titles: ["Patient", "E-Mail", "Betreff", "Versendet", "Status"] },
                             { width: 1200, titles: ["Patient", "E-Mail", "Betreff", "Vorlage", "Versendet", "Status"] }]) {
                card.screenWidth = c.width
                compare(header.shownColumns.map(col => col.title), c.titles, "width " + c.width)
            }
            // A sorted column leaves the failed-first order; its first tap sorts descending.
            header.tap(0)
            compare(screen.viewModel.sentEmailSortColumn, "patient")
            compare(screen.viewModel.sentEmailSortAscending, false)
            tryVerify(() => tab.rows[0].title === "Tim Schulz")
            compare(tab.rows.map(r => r.title), ["Tim Schulz", "3 Empfänger", "Lea Wagner", "Jonas Keller", "Anna Berger"])
            header.tap(0)
            compare(screen.viewModel.sentEmailSortAscending, true)
            tryVerify(() => tab.rows[0].title === "Anna Berger")
            header.tap(4)
            compare(screen.viewModel.sentEmailSortColumn, "sentAt")
            compare(screen.viewModel.sentEmailSortAscending, false)

            screen.viewModel.emailSearch.text = "  KELLER "
            tryVerify(() => tab.rows.length === 2)
            screen.viewModel.emailSearch.text = "nichts dergleichen"
            tryVerify(() => tab.rows.length === 0)
            const empty = findChild(tab, "sentEmailListEmpty")
            compare(empty.message, "Keine passenden E-Mails gefunden.")
            verify(!findChild(tab, "sentEmailListHeader").visible)
            const none = open("empty")
            select(none, "email")
            compare(findChild(findChild(none, "sentEmailsTab"), "sentEmailListEmpty").message, "Noch keine versendeten E-Mails vorhanden.")
        }

        function test_aHeldMailAndALetterOpenTheirPages() {
            const screen = open("admin")
            select(screen, "terminaenderungen")
            const held = findChild(screen, "heldMailsTab")
            tryVerify(() => findAll(held, "heldMailListRow").length > 0)
            findAll(held, "heldMailListRow")[0].tapAction()
            compare(samples.calls(screen.viewModel, "PendingAppointmentMailRoute"), 1)
            select(screen, "briefversand")
            const letters = findChild(screen, "lettersTab")
            tryVerify(() => findAll(letters, "letterRow").length > 0)
            findAll(letters, "letterRow")[0].tapAction()
            compare(samples.calls(screen.viewModel, "BriefversandDetailRoute"), 1)
        }

        function test_onlyASingleMailNeedingActionOpensTheCorrectionDialog() {
            const screen = open("admin")
            select(screen, "email")
            const tab = findChild(screen, "sentEmailsTab")
            tryVerify(() => tab.rows.length === 5)
            const rows = findAll(tab, "sentEmailListRow")
            // The bulk row and the ignored one open the sent-mail detail.
            rows[3].tapAction()
            rows[2].tapAction()
            compare(samples.calls(screen.viewModel, "SentEmailDetailRoute"), 2)
            rows[0].tapAction()
            const d = dialog("emailCorrectionDialog")
            verify(d)
            compare(d.statusLabel.length > 0, true)
            compare(d.subject, "Ihre Rechnung 2026-015")
            compare(d.enteredAddress, "anna.berger@exmaple.org")
            verify(!find(d, "dialogActions"))
            // A blank address sends nothing; a failed resend keeps the dialog open with the address.
            find(d, "emailCorrectionField").controller.text = "   "
            d.resend()
            compare(samples.calls(screen.viewModel, "retry_failed_email"), 0)
            samples.answers(screen.viewModel, false, "")
            find(d, "emailCorrectionField").controller.text = " anna.berger@example.org "
            find(d, "emailCorrectionResend").pressAction()
            tryVerify(() => !d.busy)
            compare(samples.calls(screen.viewModel, "retry_failed_email"), 1)
            verify(DialogHost.openCount === 1)
            samples.answers(screen.viewModel, true, "")
            d.resend()
            d.resend()  // busy: no second request
            tryCompare(DialogHost, "openCount", 0)
            compare(samples.calls(screen.viewModel, "retry_failed_email"), 2)
        }

        function test_theLetterFilterRowAndItsChips() {
            const screen = open("admin")
            select(screen, "briefversand")
            const tab = findChild(screen, "lettersTab")
            compare(tab.rows.map(r => r.subject), ["Rechnung 2026-011", "Rechnung 2026-010", "Geburtstagsgruß", "Mahnung 2026-003"])
            compare(tab.rows.map(r => r.statusLabel), ["Fehlgeschlagen", "Fehlende Adresse", "Offen", "Per Briefservice"])
            verify(!tab.filterShown)
            screen.viewModel.toggleLetterFilterRow()
            tryVerify(() => tab.filterShown)
            compare(tab.chips.map(c => c.key), ["open", "manual", "service", "failed"])
            screen.viewModel.toggleLetterFilter("open", true)
            tryVerify(() => tab.rows.length === 2)
            screen.viewModel.letterSearch.text = "geburtstag"
            tryVerify(() => tab.rows.length === 1)
            screen.viewModel.letterSearch.text = "xyz"
            tryVerify(() => tab.rows.length === 0)
            compare(findChild(tab, "letterEmpty").message, "Keine passenden Briefe gefunden.")
            verify(findChild(tab, "letterHeader").visible)
        }

        function test_theFooterIsEditedByHandOrDescribedForTheAi() {
            const screen = open("admin")
            select(screen, "einstellungen")
            const tab = findChild(screen, "communicationSettingsTab")
            verify(findChild(tab, "footerPreviewText").text.indexOf("Stadtpark") >= 0)
            findChild(tab, "footerEditButton").pressAction()
            let choice = dialog("footerEditChoiceDialog")
            verify(choice)
            choice.firstExtraButton.pressAction()
            tryCompare(DialogHost, "openCount", 0)
            tryVerify(() => screen.viewModel.state.isEditingFooterHtml)
            verify(find(tab, "footerHtmlField"))
            compare(find(tab, "footerSaveButton").label, "Speichern")
            screen.viewModel.cancelEditingFooterHtml()
            tryVerify(() => !screen.viewModel.state.isEditingFooterHtml)

            findChild(tab, "footerEditButton").pressAction()
            choice = dialog("footerEditChoiceDialog")
            choice.confirmButton.pressAction()
            const ai = dialog("footerAiDialog")
            verify(ai)
            ai.generate()  // blank description
            compare(samples.calls(screen.viewModel, "footer"), 0)
            find(ai, "footerDescription").controller.text = "Praxis am Markt, Marktstraße 4"
            samples.answers(screen.viewModel, true, "")
            ai.generate()
            tryVerify(() => !ai.busy)
            compare(samples.calls(screen.viewModel, "footer"), 1)
            verify(DialogHost.openCount === 1)
            samples.answers(screen.viewModel, true, "<p>Praxis am Markt</p>")
            ai.generate()
            ai.generate()  // busy: one request
            compare(ai.confirmLabel, "Erzeuge…")
            tryCompare(DialogHost, "openCount", 0)
            compare(samples.calls(screen.viewModel, "footer"), 2)
            tryVerify(() => screen.viewModel.state.isEditingFooterHtml)
            compare(screen.viewModel.footerHtml.text, "<p>Praxis am Markt</p>")
        }

        function test_theSettingsShowTheSwitchesOnceReadAndARetryAfterAFailedRead_data() {
            return [
                { tag: "read", kind: "admin", loaded: true, review: true },
                { tag: "practice without statutory patients", kind: "private", loaded: true, review: false },
                { tag: "read failed", kind: "failing", loaded: false, review: true },
            ]
        }
        function test_theSettingsShowTheSwitchesOnceReadAndARetryAfterAFailedRead(data) {
            const screen = open(data.kind)
            select(screen, "einstellungen")
            const tab = findChild(screen, "communicationSettingsTab")
            const model = screen.viewModel.mailSettings
            tryVerify(() => model.loaded === data.loaded && (model.messagingLoaded || model.messagingFailed))
            compare(!!find(tab, "automationRetry"), !data.loaded)
            compare(!!find(tab, "messagingRetry"), !data.loaded)
            compare(!!find(tab, "automationRow_review_request"), data.review)
            compare(!!find(tab, "autoSendRow_review_request"), data.review)
            const recall = find(tab, "automationRow_recall")
            compare(recall.switchItem.interactive, data.loaded)
            compare(find(tab, "autoSendRow_dunning").switchItem.interactive, data.loaded)
            compare(find(tab, "messagingSwitchRow").switchItem.interactive, data.loaded)
            if (data.loaded) {
                compare(!!find(tab, "daysField_review"), data.review)
                verify(!find(tab, "daysField_recall"))
                recall.switchItem.changedAction(true)
                tryVerify(() => !!find(tab, "daysField_recall"))
                compare(find(tab, "daysField_recall").input.text, "14")
            }
        }
    }
}
