import QtQuick
import QtTest
import Halvex
import HalvexTest

// The template editor (format chips, placeholders at the caret, the preview with the practice's name
// and footer, the discard guard, saving) and the section that imports unsubscribed addresses.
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
    Component { id: editorComponent; EmailTemplateDetailScreen { anchors.fill: parent; navigator: nav; model: null } }
    Component { id: sectionComponent; UnsubscribeImportSection { width: 700; model: null } }
    DialogLayer {}

    TestCase {
        name: "TemplateAndUnsubscribe"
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
        function editor(kind) {
            const screen = createTemporaryObject(editorComponent, root)
            screen.model = samples.create("template", kind, screen)
            waitForRendering(screen)
            tryVerify(() => screen.field !== null && screen.field.input !== null)
            return screen
        }
        function click(screen, name) {
            const item = find(screen, name)
            verify(item, name)
            const scroll = find(screen, "detailScroll")
            scroll.contentY = Math.max(0, scroll.contentY + item.mapToItem(scroll, 0, 0).y - 200)
            waitForRendering(screen)
            mouseClick(item)
        }

        function test_theFormatIsInferredAndSwitchingConvertsTheText() {
            const screen = editor("plain")
            const m = screen.model
            verify(!m.state.isHtml)
            compare(screen.field.hint, "Text eingeben")
            const start = m.body.text
            click(screen, "formatChip_html")
            verify(m.state.isHtml)
            verify(m.body.text.indexOf("<br>") >= 0, m.body.text)
            compare(screen.field.hint, "<div>Dein HTML-Inhalt</div>")
            click(screen, "formatChip_text")
            compare(m.body.text, start.trim())
            compare(editor("html").model.state.isHtml, true)
        }

        function test_placeholdersGoToTheCaretAndThePreviewFollows() {
            const screen = editor("own")
            const m = screen.model
            m.body.text = "Hallo Welt"
            mouseClick(screen.field.input, 5, 5)
            screen.field.input.cursorPosition = 3
            click(screen, "placeholderChip_{{praxis_name}}")
            compare(m.body.text, "Hal{{praxis_name}}lo Welt")
            compare(screen.field.input.cursorPosition, 3 + "{{praxis_name}}".length)
            screen.field.input.select(0, 3)
            click(screen, "placeholderChip_{{praxis_name}}")
            compare(m.body.text, "{{praxis_name}}{{praxis_name}}lo Welt")
            const preview = find(screen, "templatePreview")
            tryVerify(() => preview.bodyHtml.indexOf("Physiotherapie am StadtparkPhysiotherapie am Stadtpark") >= 0)
            verify(preview.footerHtml.indexOf("Parkstraße 12") >= 0)
            compare(preview.subject, "Sommerpause 2026")
            compare(preview.recipientName, "Jonas Becker")
        }

        function test_cancelAsksOnlyAfterChangesAndSavingCloses() {
            let screen = editor("plain")
            screen.page.action1()
            tryCompare(nav, "pops", 1)
            screen = editor("plain")
            screen.model.body.text = screen.model.body.text + "!"
            screen.page.action1()
            // The sample's discard dialog confirms.
            tryCompare(nav, "pops", 2)
            screen = editor("plain")
            compare(screen.page.primaryActionLabel, "Speichern")
            screen.page.primaryAction()
            tryCompare(nav, "pops", 3)
        }

        function section(kind) {
            const s = createTemporaryObject(sectionComponent, root)
            s.model = samples.create("unsubscribe", kind, s)
            waitForRendering(s)
            return s
        }

        function test_theSectionsStates_data() {
            return [
                { tag: "no file", kind: "empty", shown: ["unsubscribePick"], hidden: ["unsubscribeTable", "unsubscribeResult"] },
                { tag: "unreadable", kind: "unreadable", shown: ["unsubscribePick", "unsubscribeError"], hidden: ["unsubscribeTable"],
                  texts: { unsubscribeError: "Datei konnte nicht gelesen werden." } },
                { tag: "column found", kind: "table", shown: ["unsubscribeTable", "unsubscribeCount"], hidden: ["unsubscribePick"],
                  texts: { unsubscribeCount: "3 Adressen gefunden.", unsubscribeFileName: "abmeldungen_newsletter.csv" } },
                { tag: "no column found", kind: "manual", shown: ["unsubscribeTable", "unsubscribeTableError"], hidden: [],
                  texts: { unsubscribeCount: "In dieser Spalte steht keine E-Mail-Adresse.",
                           unsubscribeTableError: "In der Datei wurde keine Spalte mit E-Mail-Adressen erkannt. Spalte bitte von Hand wählen." } },
                { tag: "after a run", kind: "result", shown: ["unsubscribePick", "unsubscribeResult", "unsubscribeResultDetail"], hidden: ["unsubscribeTable"],
                  texts: { unsubscribeResult: "2 Patienten vom Newsletter abgemeldet.",
                           unsubscribeResultDetail: "1 von 3 Adressen ohne Treffer in dieser Praxis." } },
            ]
        }
        function test_theSectionsStates(data) {
            const s = section(data.kind)
            tryVerify(() => !s.model.detecting && !s.model.submitting)
            for (const name of data.shown) verify(find(s, name) !== null, name)
            for (const name of data.hidden) compare(find(s, name), null, name)
            for (const name in (data.texts || {})) compare(find(s, name).text, data.texts[name], name)
        }

        function test_choosingAColumnAndCancelling() {
            const s = section("manual")
            tryVerify(() => !s.model.detecting)
            compare(s.model.columnLabels, ["a", "b"])
            const submit = find(s, "unsubscribeSubmit")
            compare(submit.disabledHint, "In der gewählten Spalte steht keine E-Mail-Adresse.")
            s.model.chooseColumn(1)
            compare(s.model.errorText, "")
            mouseClick(find(s, "unsubscribeCancel"))
            verify(!s.model.hasTable)
            verify(find(s, "unsubscribePick") !== null)
        }
    }
}
