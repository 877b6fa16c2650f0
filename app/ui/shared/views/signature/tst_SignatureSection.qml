import QtQuick
import QtTest
import Halvex
import HalvexTest

// The signature field under synthetic pointer input: each finished stroke hands over a transparent PNG
// at pixel ratio 2, a tap is a dot that counts, a held image shows until the first stroke, "Löschen"
// empties the field, the lock swaps the drawing area for the reading hint, and the status lines.
Item {
    id: harness
    width: 800
    height: 600

    property var images: []
    property int clears: 0
    property var places: []

    Component {
        id: sectionComponent
        SignatureSection {
            width: 600
            signedAction: png => harness.images.push(png)
            clearAction: () => harness.clears++
            placeChangedAction: text => harness.places.push(text)
        }
    }

    // A 1×1 transparent PNG as a held signature.
    readonly property string heldPng: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="

    function pngSize(buffer) {
        const b = new Uint8Array(buffer)
        const word = at => (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]
        return { signature: b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4E && b[3] === 0x47,
                 width: word(16), height: word(20), colourType: b[25] }
    }

    TestCase {
        name: "SignatureSection"
        when: windowShown

        function init() {
            harness.images = []
            harness.clears = 0
            harness.places = []
        }
        function open(props) {
            const s = createTemporaryObject(sectionComponent, harness, props || {})
            waitForRendering(s)
            return s
        }
        function part(s, name) { return findChild(s, name) }

        function test_eachStrokeHandsOverTheWholeDrawingAsTransparentPngAtPixelRatioTwo() {
            const s = open()
            const input = part(s, "signatureInput")
            const painter = part(s, "signaturePainter")
            verify(painter.hintEnabled)
            verify(!part(s, "signatureClear").visible)
            mousePress(input, 40, 70)
            mouseMove(input, 120, 50)
            mouseMove(input, 220, 90)
            mouseRelease(input, 220, 90)
            tryVerify(() => harness.images.length === 1)
            const png = pngSize(harness.images[0])
            verify(png.signature)
            compare(png.width, Math.round(painter.width * 2))
            compare(png.height, 280)
            compare(png.colourType, 6, "with an alpha channel")
            verify(part(s, "signatureClear").visible)

            // A tap is a dot: a stroke of its own, captured again with everything drawn.
            mouseClick(input, 300, 70)
            tryVerify(() => harness.images.length === 2)
            compare(painter.strokeCount, 2)
            verify(harness.images[1].byteLength > harness.images[0].byteLength * 0.5)
        }

        function test_aHeldImageShowsUntilTheFirstStrokeAndLoeschenEmptiesTheField() {
            const s = open({ signatureImage: harness.heldPng })
            verify(part(s, "signatureHeldImage").visible)
            verify(part(s, "signatureClear").visible)
            verify(!part(s, "signaturePainter").hintEnabled, "no hint over a held signature")
            // A later image from the caller is not taken over.
            s.signatureImage = ""
            verify(part(s, "signatureHeldImage").visible)

            mousePress(part(s, "signatureInput"), 50, 60)
            verify(!part(s, "signatureHeldImage").visible)
            mouseRelease(part(s, "signatureInput"), 50, 60)
            tryVerify(() => harness.images.length === 1)

            mouseClick(part(s, "signatureClear"))
            compare(harness.clears, 1)
            compare(part(s, "signaturePainter").strokeCount, 0)
            verify(!part(s, "signatureClear").visible)
            verify(part(s, "signaturePainter").hintEnabled)
        }

        function test_lockedShowsTheReadingHintAndKeepsThePlaceUsable() {
            const s = open({ locked: true, place: "Kiel" })
            verify(part(s, "signatureLockHint").visible)
            verify(!part(s, "signatureArea").visible)
            compare(part(s, "signaturePlace").text, "Kiel")
            compare(part(s, "signatureDate").text, Qt.formatDate(new Date(SelectionRules.nowMs()), "dd.MM.yyyy"))
            s.formal = true
            s.locked = false
            verify(part(s, "signatureArea").visible)
        }

        function test_statusLines_data() {
            return [
                { tag: "idle", status: "idle", formal: false, text: "", shown: false },
                { tag: "checking", status: "checking", formal: false, text: "Unterschrift wird geprüft …", shown: true },
                { tag: "accepted", status: "accepted", formal: false, text: "Unterschrift erkannt.", shown: true, colour: "#318843" },
                { tag: "rejected du", status: "rejected", formal: false, shown: true, colour: "#c34a36",
                  text: "Das sieht nicht nach einer Unterschrift aus. Bitte unterschreibe mit deinem Namen." },
                { tag: "rejected Sie", status: "rejected", formal: true, shown: true, colour: "#c34a36",
                  text: "Das sieht nicht nach einer Unterschrift aus. Bitte unterschreiben Sie mit Ihrem Namen." },
            ]
        }
        function test_statusLines(row) {
            const s = open({ status: row.status, formal: row.formal })
            compare(part(s, "signatureStatus").opacity > 0, row.shown)
            compare(part(s, "signatureStatusText").text, row.text)
            if (row.colour) compare(String(part(s, "signatureStatusText").color), row.colour)
        }
    }
}
