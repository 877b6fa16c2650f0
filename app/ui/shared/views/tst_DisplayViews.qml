import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: top
    width: 800
    height: 600

    TestClock { id: clock }
    Component { id: imageComponent; SupabaseImage { width: 40; height: 40; errorView: Item { property string error } } }
    Component { id: paperComponent; PracticeDocumentPaper { width: 600 } }
    Component { id: captionComponent; WindowCaptionBar {} }
    Component { id: surfaceComponent; BuildErrorSurface {} }
    Component { id: generatorComponent; AvatarGeneratorDialog {} }

    function findByName(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const f = findByName(item.children[i], name)
            if (f) return f
        }
        return null
    }

    TestCase {
        name: "DisplayViews"
        when: windowShown

        function test_pictureAddresses_data() {
            return [
                { tag: "data url shows at once", url: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", status: "ready", error: "" },
                { tag: "malformed data url", url: "data:image/png;base64,@@", status: "error", error: "invalid data url" },
                { tag: "empty", url: "", status: "error", error: "empty url" },
                { tag: "asset", url: "asset://assets/images/halvexlogo.webp", status: "ready", error: "" },
                { tag: "missing asset", url: "asset://assets/images/fehlt.webp", status: "error", error: "asset not found" },
            ]
        }
        function test_pictureAddresses(row) {
            const image = createTemporaryObject(imageComponent, top, { url: row.url })
            tryCompare(image, "status", row.status)
            compare(image.error, row.error)
        }

        function test_paperAppendixAndHints() {
            clock.setNow(new Date(2026, 11, 24, 9, 30))
            const p = createTemporaryObject(paperComponent, top, { kind: "datenschutz", text: "# Hinweise\nText", formal: false, place: "Kiel" })
            compare(findByName(p, "placeText").text, "Kiel, 24.12.2026")  // dated by the application clock
            clock.reset()
            p.place = ""
            compare(findByName(p, "paperTitle").text, "Datenschutzerklärung")
            compare(findByName(p, "appendixTitle").text, "Anhang: Datenschutzerklärung der halvex-App")
            verify(findByName(p, "appendix").visible)
            verify(findByName(p, "placeHint").visible)
            compare(findByName(p, "signatureHint").text, "Hier landet deine Unterschrift")
            p.place = "   "
            verify(findByName(p, "placeHint").visible)
            p.formal = true
            compare(findByName(p, "signatureHint").text, "Hier landet Ihre Unterschrift")
            p.place = "Hamburg"
            p.date = new Date(2026, 2, 5)
            verify(findByName(p, "placeText").visible)
            compare(findByName(p, "placeText").text, "Hamburg, 05.03.2026")
            p.kind = "unbekannt"
            compare(findByName(p, "appendixTitle").text, "Anhang: Nutzungsbedingungen der halvex-App")
            p.appendixBlocks = []
            verify(!findByName(p, "appendix").visible)
        }

        function test_legalTexts() {
            const privacy = PracticeDocuments.privacyPolicy()
            const terms = PracticeDocuments.termsOfUse()
            compare(privacy.length, 30)
            compare(terms.length, 22)
            compare(privacy.filter(b => b.kind === "heading").length, 11)
            compare(privacy.filter(b => b.kind === "bullet").length, 4)
            compare(terms.filter(b => b.kind === "heading").length, 10)
            compare(privacy[0].text, "halvex – Praxisverwaltung für Physiotherapie")
            compare(privacy[29].text, "Letzte Aktualisierung: September 2026")
            compare(terms[1].text, "Stand: Juni 2026")
            for (let i = 10; i < 14; ++i) compare(privacy[i].kind, "bullet")
        }

        function test_captionBarFollowsTheWindow() {
            const bar = createTemporaryObject(captionComponent, top)
            verify(bar.window)
            compare(bar.maximized, bar.window.visibility === Window.Maximized)
            bar.window.showMaximized()
            tryCompare(bar, "maximized", true)
            verify(findByName(bar, "restoreButton"))
            bar.toggleMaximized()
            tryCompare(bar, "maximized", false)
            verify(findByName(bar, "maximizeButton"))
            compare(bar.height, 32)
        }

        function test_avatarGeneratorWithoutAnswerShowsTheFailure() {
            const d = createTemporaryObject(generatorComponent, top)
            d.open()
            tryCompare(d, "opened", true)
            verify(!findByName(d.contentItem, "avatarTakeOver").visible)
            findByName(d.contentItem, "avatarDescription").text = "ab"
            findByName(d.contentItem, "avatarGenerate").pressAction()
            tryCompare(findByName(d.contentItem, "avatarFailed"), "visible", true)
            verify(!findByName(d.contentItem, "avatarTakeOver").visible)
        }

        function test_buildErrorSurfaceReloadsOnReleaseInsideTheButton() {
            const s = createTemporaryObject(surfaceComponent, top, { width: 500, height: 300 })
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy {}", top)
            spy.target = s
            spy.signalName = "reloadRequested"
            waitForRendering(s)
            const b = s.buttonRect()
            verify(b.width > 0)
            compare(s.contentLeft(), 40)
            verify(s.topGap() >= 24)
            // Pressed on the button, released outside: no reload.
            mousePress(s, b.x + b.width / 2, b.y + b.height / 2)
            mouseRelease(s, 5, 5)
            compare(spy.count, 0)
            // Pressed elsewhere, released inside: reload.
            mousePress(s, 5, 5)
            mouseRelease(s, b.x + b.width / 2, b.y + b.height / 2)
            compare(spy.count, 1)
        }
    }
}
