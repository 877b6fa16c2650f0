import QtQuick
import QtTest
import Halvex

Item {
    id: testCase
    width: 800
    height: 600

    // Page text the tile stands over.
    Text { anchors.fill: parent; text: "Kalender ".repeat(400); wrapMode: Text.Wrap; color: "white" }

    Component {
        id: tileComponent
        LockTile { width: 240; height: 300; name: "Sophie Brandt"; subtitle: "Therapeut" }
    }

    TestCase {
        name: "LockTile"
        when: windowShown

        function over(fg, bg) {
            const a = fg.a
            return Qt.rgba(fg.r * a + bg.r * (1 - a), fg.g * a + bg.g * (1 - a), fg.b * a + bg.b * (1 - a), 1)
        }
        function luminance(c) {
            const lin = (v) => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
            return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
        }
        function contrast(a, b) {
            const la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }

        function test_statusIsLegibleAndTheTileOpaque_data() {
            return [
                { tag: "role", failures: 0, waitMs: 0, lockedOut: false, text: "Therapeut", pill: false },
                { tag: "one failure", failures: 1, waitMs: 0, lockedOut: false, text: "1 Fehlgeschlagener Login", pill: true },
                { tag: "waiting", failures: 3, waitMs: 36500, lockedOut: false, text: "Warte 36s", pill: true },
                { tag: "locked out", failures: 10, waitMs: 0, lockedOut: true, text: "Gesperrt", pill: true },
            ]
        }
        function test_statusIsLegibleAndTheTileOpaque(data) {
            const tile = createTemporaryObject(tileComponent, testCase, {
                failedCount: data.failures, lockedOut: data.lockedOut,
                cooldownUntilMs: data.waitMs > 0 ? Date.now() + data.waitMs : 0 })
            const backdrop = findChild(tile, "lockTileBackdrop")
            const card = findChild(tile, "lockTileCard")
            // Nothing of the page comes through: the backdrop is opaque and as large as the card.
            compare(backdrop.color.a, 1)
            compare(Qt.size(backdrop.width, backdrop.height), Qt.size(card.width, card.height))
            const ground = over(card.color, backdrop.color)

            const text = findChild(tile, "lockTileStatus")
            const pill = findChild(tile, "lockTileFailures")
            compare(text.visible, !data.pill)
            compare(pill.visible, data.pill)
            let ratio
            if (data.pill) {
                compare(pill.label, data.text)
                compare(pill.color, "#c34a36")
                ratio = contrast(pill.textColor, pill.color)
            } else {
                compare(text.text, data.text)
                ratio = contrast(over(text.color, ground), ground)
            }
            verify(ratio >= 4.5, data.tag + ": contrast " + ratio.toFixed(2))
        }
    }
}
