import QtQuick
import QtTest
import Halvex
import HalvexTest

// The pages the messages screen opens for one mail, over sample mails: the sent mail as the patient got
// it, the approval of a held mail with its send and discard, and the letter with its pill, banner and
// marking as sent.
Item {
    id: root
    width: 1200
    height: 900

    TestMailDetails { id: samples }
    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component { id: sentComponent; SentEmailDetailScreen { anchors.fill: parent; navigator: nav; model: null } }
    Component { id: pendingComponent; PendingAppointmentMailScreen { anchors.fill: parent; navigator: nav; model: null } }
    Component { id: letterComponent; BriefversandDetailScreen { anchors.fill: parent; navigator: nav; model: null } }
    DialogLayer {}

    TestCase {
        name: "MailDetailPages"
        when: windowShown

        function init() { nav.pops = 0 }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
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
        function open(component, page, kind) {
            const screen = createTemporaryObject(component, root)
            screen.model = samples.create(page, kind, screen)
            waitForRendering(screen)
            return screen
        }
        function topDialog() {
            tryVerify(() => DialogHost.openCount > 0)
            return find(root, "dialogAlert")
        }

        function test_aSentMailShowsItsButtonFooterAndAttachment_data() {
            return [
                { tag: "plain text with invoice", kind: "plain", title: "Lena Berg", avatar: "LB", button: false, footer: false, attachment: true, personalized: false },
                { tag: "call to action and footer", kind: "cta", title: "Lena Berg", avatar: "LB", button: true, footer: true, attachment: false, personalized: false },
                { tag: "collective", kind: "collective", title: "Sammel-E-Mail (150 Empfänger)", avatar: "99+", button: true, footer: true, attachment: false, personalized: true },
            ]
        }
        function test_aSentMailShowsItsButtonFooterAndAttachment(data) {
            const screen = open(sentComponent, "sent", data.kind)
            compare(find(screen, "sentEmailTitle").text, data.title)
            compare(find(screen, "sentEmailAvatarLabel").text, data.avatar)
            compare(find(screen, "sentEmailButton") !== null, data.button)
            if (data.button) compare(find(screen, "sentEmailButtonLabel").text, "Jetzt ausfüllen")
            compare(find(screen, "sentEmailFooter") !== null, data.footer)
            compare(find(screen, "sentEmailAttachment") !== null, data.attachment)
            compare(find(screen, "sentEmailPersonalized") !== null, data.personalized)
            // Line breaks of the stored text reach the view, and no link is left to tap.
            const body = find(screen, "sentEmailBodyText").text
            verify(body.indexOf("<br>") >= 0, body)
            verify(body.indexOf("href") < 0, body)
            compare(screen.page.primaryActionLabel, "Schließen")
            screen.page.primaryAction()
            compare(nav.pops, 1)
        }

        function test_downloadingShowsTheRingUntilTheSaveEnds() {
            const screen = open(sentComponent, "sent", "plain")
            mouseClick(find(screen, "sentEmailDownload"))
            tryVerify(() => !screen.model.state.isDownloading)
            verify(find(screen, "sentEmailDownload") !== null)
        }

        function test_approvalPrunesEditsAndSendsWithTheChanges() {
            const screen = open(pendingComponent, "pending", "appointments")
            const m = screen.model
            compare(find(screen, "pendingMailRemoved").text, "1 vergangener Termin wurde aus der Nachricht entfernt.")
            verify(find(screen, "pendingMailInfo").text.indexOf("An Lena Berg <lena.berg@posteo.de> · bereitgelegt am ") === 0)
            compare(screen.page.title, "Neue Termine")
            // The preview puts the request with its link in place of {{aufgaben}}.
            const preview = find(screen, "pendingMailPreview")
            verify(preview.bodyHtml.indexOf("Jetzt ausfüllen: https://praxis.example/fragebogen") >= 0, preview.bodyHtml)
            verify(preview.footerHtml.indexOf("Parkstraße 12") >= 0)
            m.subject.text = "Deine Termine"
            compare(preview.subject, "Deine Termine")
            m.subject.text = "  "
            compare(screen.page.primaryAction, null)
            compare(screen.page.primaryActionHint, "Betreff und Text dürfen nicht leer sein.")
            m.subject.text = "Deine Termine"
            screen.page.primaryAction()
            tryCompare(nav, "pops", 1)
            const sent = JSON.parse(samples.lastRequest(m))
            compare(sent.subject, "Deine Termine")
            verify(sent.body_text.indexOf("{{aufgaben}}") >= 0)
        }

        function test_aRefusedSendKeepsThePageAndTheEdits() {
            const screen = open(pendingComponent, "pending", "birthday")
            samples.answer(screen.model, '{"ok": false, "error": "not_pending"}')
            screen.page.primaryAction()
            tryVerify(() => samples.lastRequest(screen.model) !== "")
            compare(JSON.parse(samples.lastRequest(screen.model)), { sent_email_id: 51 })
            tryVerify(() => !screen.model.state.isSending)
            compare(nav.pops, 0)
            compare(screen.page.primaryActionLabel, "Senden")
        }

        function test_aDunningNoticeIsOnlySentOrDiscarded() {
            const screen = open(pendingComponent, "pending", "dunning")
            verify(find(screen, "pendingMailDunningNote") !== null)
            compare(find(screen, "pendingMailSubject"), null)
            compare(find(screen, "pendingMailMessage").subtitle, "Nicht bearbeitbar")
            verify(screen.page.primaryAction !== null)
            screen.page.action1()
            const alert = topDialog()
            compare(alert.title, "Nachricht verwerfen?")
            compare(alert.message, "Der Patient bekommt diese E-Mail dann nicht. Die Nachricht bleibt als „verworfen\" im E-Mail-Verlauf sichtbar.")
            compare(alert.maximumWidth, 380)
            alert.cancel()
            tryCompare(DialogHost, "openCount", 0)
            compare(samples.discards(screen.model), 0)
            screen.page.action1()
            topDialog().confirm()
            tryCompare(nav, "pops", 1)
            compare(samples.discards(screen.model), 1)
        }

        function test_aMailWithOnlyPastAppointmentsIsDiscardedOnceAndCloses() {
            const screen = open(pendingComponent, "pending", "outdated")
            tryCompare(nav, "pops", 1)
            compare(samples.discards(screen.model), 1)
            verify(!screen.model.needsOutdatedDiscard)
        }

        function test_theLetterPillBannerAndMarking_data() {
            return [
                { tag: "missing address", kind: "missing", pill: "Fehlende Adresse", banner: true, markable: true },
                { tag: "open", kind: "open", pill: "Offen", banner: false, markable: true },
                { tag: "sent without city", kind: "sent", pill: "Verschickt", banner: false, markable: false },
            ]
        }
        function test_theLetterPillBannerAndMarking(data) {
            const screen = open(letterComponent, "letter", data.kind)
            tryVerify(() => screen.model.patientLoaded && !screen.model.previewLoading)
            compare(screen.model.pillLabel, data.pill)
            compare(screen.model.headerTitle, "Jonas Weiß' Brief")
            tryCompare(screen.model, "pageCount", 1)
            compare(find(screen, "letterAddressBanner") !== null, data.banner)
            compare(screen.page.action1 !== null, data.markable)
            compare(screen.page.breadcrumbLabel, "Rechnung R-2026-104")
            if (!data.markable) return
            screen.page.primaryAction()
            tryVerify(() => screen.model.state.printed)
            compare(samples.prints(screen.model), 1)
            screen.page.action1()
            tryCompare(nav, "pops", 1)
        }
    }
}
