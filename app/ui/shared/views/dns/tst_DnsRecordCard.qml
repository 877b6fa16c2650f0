import QtQuick
import QtTest
import Halvex

// The DNS record card: the rows a record has (the priority only when it is not empty or "null"), the
// type in upper case, the colours on dark and light backgrounds; the records dialog lists one card per
// record, and the token dialog answers the trimmed token or nothing.
Item {
    id: root
    width: 900
    height: 800

    Component { id: cardComponent; DnsRecordCard { width: 420 } }
    DialogLayer {}

    TestCase {
        id: testCase
        name: "DnsRecordCard"
        when: windowShown
        property var results: []
        property bool answered: false

        function init() {
            results = []
            answered = false
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function shownRows(card) {
            return ["Typ", "Name", "Wert", "Priorität"].filter(l => findChild(card, "dnsField_" + l).visible)
        }
        function valueOf(card, label) { return findChild(findChild(card, "dnsField_" + label), "dnsValue").text }
        function open(view, props) {
            DialogHost.showDialog(view, props).then(function(r) { testCase.results = testCase.results.concat([r]); testCase.answered = true })
            tryCompare(DialogHost, "openCount", 1)
            return findChild(findChild(root, "dialogLayer"), view === "dns/CloudflareTokenDialog" ? "cloudflareTokenDialog" : "emailDomainDnsDialog")
        }

        function test_theRowsOfARecord_data() {
            return [
                { tag: "mx", record: { type: "mx", name: "send.praxis.de", value: "feedback-smtp.example.com", priority: "10" },
                  rows: ["Typ", "Name", "Wert", "Priorität"], type: "MX" },
                { tag: "no priority", record: { type: "TXT", name: "send.praxis.de", value: "v=spf1 ~all" },
                  rows: ["Typ", "Name", "Wert"], type: "TXT" },
                { tag: "empty priority", record: { type: "txt", name: "a.praxis.de", value: "x", priority: "" },
                  rows: ["Typ", "Name", "Wert"], type: "TXT" },
                { tag: "null priority", record: { type: "txt", name: "a.praxis.de", value: "x", priority: "null" },
                  rows: ["Typ", "Name", "Wert"], type: "TXT" },
                { tag: "no name", record: { type: "cname", value: "target.example.com" }, rows: ["Typ", "Wert"], type: "CNAME" },
            ]
        }
        function test_theRowsOfARecord(data) {
            const card = createTemporaryObject(cardComponent, root, { record: data.record })
            compare(shownRows(card), data.rows)
            compare(valueOf(card, "Typ"), data.type)
            compare(findChild(card, "dnsCopy_Wert").message, "Wert kopieren")
        }

        function test_theColoursFollowTheBackground() {
            const dark = createTemporaryObject(cardComponent, root, { record: { type: "TXT", value: "x" } })
            const light = createTemporaryObject(cardComponent, root, { record: { type: "TXT", value: "x" }, onLightBackground: true })
            compare(dark.ink, ThemeHelpers.onPrimary)
            compare(light.ink, Qt.rgba(0, 0, 0, 0.87))
            compare(dark.color, ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.08))
            compare(light.color, ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.08))
        }

        function test_theRecordsDialogHasACardPerRecordAndOnlyClose() {
            const view = open("dns/EmailDomainDnsDialog", { records: [{ type: "TXT", name: "a", value: "1" },
                                                                         { type: "MX", name: "b", value: "2", priority: "10" }] })
            tryVerify(() => findChild(view, "emailDomainDnsRecordsView") !== null)
            const list = findChild(view, "emailDomainDnsRecordsView")
            let cards = 0
            const walk = it => { if (it.objectName === "dnsRecordCard") ++cards; for (let i = 0; i < it.children.length; ++i) walk(it.children[i]) }
            walk(list)
            compare(cards, 2)
            verify(!view.confirmButton.visible)
            compare(view.cancelButton.label, "Schließen")
            view.cancelButton.pressAction()
            tryCompare(testCase, "answered", true)
            compare(results[0], undefined)
        }

        function test_theTokenDialogAnswersTheTrimmedToken_data() {
            return [
                { tag: "connect", text: "  cf-token  ", confirm: true, result: "cf-token" },
                { tag: "cancel", text: "cf-token", confirm: false, result: undefined },
            ]
        }
        function test_theTokenDialogAnswersTheTrimmedToken(data) {
            const view = open("dns/CloudflareTokenDialog", {})
            compare(view.confirmLabel, "Verbinden")
            view.controller.text = data.text
            if (data.confirm) view.confirmButton.pressAction()
            else view.cancelButton.pressAction()
            tryCompare(testCase, "answered", true)
            compare(results[0], data.result)
        }
    }
}
