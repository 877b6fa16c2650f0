import QtQuick
import QtTest
import Halvex

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: card
        EmailPreviewCard {
            width: 600
            recipientName: "lena maria wagner"
            recipientEmail: "lena.wagner@beispiel.de"
            subject: "Deine neuen Termine"
            bodyHtml: "<p>Hallo</p>"
        }
    }

    function findByName(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findByName(item.children[i], name)
            if (found) return found
        }
        return null
    }

    TestCase {
        name: "EmailPreviewCard"
        when: windowShown

        function test_headerUsesInitialsOrTheGivenReplacements() {
            const c = createTemporaryObject(card, root)
            compare(c.shownInitials, "LM")
            compare(findByName(c, "previewName").text, "lena maria wagner")
            compare(findByName(c, "previewAddress").text, "lena.wagner@beispiel.de")
            compare(findByName(c, "previewAddress").maximumLineCount, 2)
            verify(!findByName(c, "previewDate").visible)

            const bulk = createTemporaryObject(card, root, {
                avatarLabel: "99+", displayName: "120 Empfänger", addressLine: "a@beispiel.de, b@beispiel.de",
                addressMaxLines: 1, dateText: "24.03.2026"
            })
            compare(bulk.shownInitials, "99+")
            compare(findByName(bulk, "previewName").text, "120 Empfänger")
            compare(findByName(bulk, "previewAddress").text, "a@beispiel.de, b@beispiel.de")
            compare(findByName(bulk, "previewAddress").maximumLineCount, 1)
            verify(findByName(bulk, "previewDate").visible)

            compare(createTemporaryObject(card, root, { recipientName: "  " }).shownInitials, "EM")
            compare(createTemporaryObject(card, root, { recipientName: "j" }).shownInitials, "JJ")
        }

        function test_bodyAndFooterAreSanitisedHtml() {
            const c = createTemporaryObject(card, root, {
                bodyHtml: "<p onclick=\"steal()\">Hallo <b>Jonas</b></p><script>steal()</script><img src=\"https://evil.example/p.gif\">",
                footerHtml: "<a href=\"javascript:steal()\">Praxis</a>"
            })
            compare(c.bodyItem.textFormat, Text.RichText)
            compare(c.bodyItem.text, c.linkStyle + "<p>Hallo <b>Jonas</b></p>")
            compare(c.linkStyle, "<style>a { color: #ffffff; }</style>")
            compare(c.bodyItem.font.pixelSize, c.bodyPixelSize)
            verify(c.footerItem.visible)
            verify(c.footerItem.children[0].text.indexOf("javascript") < 0)
            compare(c.footerItem.radius, 16)

            const blank = createTemporaryObject(card, root, { bodyHtml: "   ", footerHtml: "  " })
            compare(blank.bodyItem.text, blank.linkStyle + "<div></div>")
            verify(!blank.footerItem.visible)
        }

        function test_previewValuesFillABody() {
            const html = EmailPreview.previewBodyHtml("{{anrede_lieb}} {{patient_vorname}},\n{{praxis_name}}", false,
                                                      { "{{praxis_name}}": "Praxis <Sonnenhof>" })
            verify(html.indexOf("Lieber Jonas,<br>Praxis &lt;Sonnenhof&gt;") >= 0, html)
            const c = createTemporaryObject(card, root, { bodyHtml: html })
            verify(c.bodyItem.text.indexOf("Lieber Jonas") >= 0)
            verify(c.implicitHeight > 150)
        }
    }
}
