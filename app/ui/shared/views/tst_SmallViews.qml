import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 800
    height: 600

    TestClock { id: clock }

    Component { id: pill; StatusPill { label: "Überfällig"; color: ThemeHelpers.error } }
    Component {
        id: cut
        TooltipIfOverflowing {
            id: t
            width: 120
            TextBodyMedium { text: t.text; maxLines: 1; wrapMode: Text.NoWrap; elide: Text.ElideRight }
        }
    }
    Component { id: dot; DotBadge {} }
    Component { id: divider; DividerColored { color: "white"; width: 200 } }
    Component {
        id: cooldown
        CooldownBuilder {
            id: c
            TextBodyMedium { objectName: "label"; text: "Erneut senden in " + c.remainingSeconds + " s" }
        }
    }
    Component { id: tooltip; TooltipDefault { message: "Hat heute Geburtstag"; Icon { codePoint: Icons.Person } } }

    TestCase {
        name: "SmallViews"
        when: windowShown

        function cleanup() { clock.reset() }

        function test_filledPillOnADarkSurface() {
            const p = createTemporaryObject(pill, root)
            compare(p.fillColor, ThemeHelpers.error)
            compare(p.borderColor, ThemeHelpers.statusBorderColor(ThemeHelpers.error, false))
            compare(p.textColor, Qt.color("white"))
            const light = createTemporaryObject(pill, root, { onLightBackground: true })
            compare(light.borderColor, ThemeHelpers.error)
            const tipped = createTemporaryObject(pill, root, { tooltip: "Seit 14 Tagen offen" })
            compare(tipped.tooltipItem.backgroundColor, ThemeHelpers.error)
            verify(tipped.tooltipItem.tooltipVisible)
            verify(!p.tooltipItem.tooltipVisible)
        }

        function test_outlinedPill() {
            const p = createTemporaryObject(pill, root, { outlined: true, color: "#318843", tooltip: "Bezahlt am 05.03.2025" })
            compare(p.fillColor, Qt.color("transparent"))
            compare(p.borderColor, Qt.color("#318843"))
            compare(p.textColor, Qt.color("#318843"))
            compare(p.tooltipItem.backgroundColor, ThemeHelpers.primaryColor)
            mouseMove(p, p.width / 2, p.height / 2)
            tryVerify(() => p.tooltipItem.open)
        }

        function test_tooltipOnlyForCutTexts() {
            const fits = createTemporaryObject(cut, root, { text: "Lena" })
            verify(!fits.overflowing)
            mouseMove(fits, 10, 5)
            wait(200)
            verify(!fits.open)

            const longText = createTemporaryObject(cut, root, { y: 100, text: "Dr. med. Annelie Hoffmann-Schwarzenberger" })
            verify(longText.overflowing)
            compare(longText.message, "Dr. med. Annelie Hoffmann-Schwarzenberger")
            mouseMove(longText, 10, 5)
            tryVerify(() => longText.open)

            const empty = createTemporaryObject(cut, root, { y: 200, text: "" })
            compare(empty.message, " ")
            verify(!empty.overflowing)
        }

        // The bubble is made on its first showing and kept for the next ones.
        function test_theTooltipBubbleIsMadeWhenFirstShown() {
            const t = createTemporaryObject(tooltip, root)
            verify(!t.open)
            compare(findChild(t, "tooltipBubble").item, null)
            t.forceOpen = true
            tryVerify(() => t.open)
            const bubble = findChild(t, "tooltipBubble").item
            verify(bubble !== null)
            t.forceOpen = false
            tryVerify(() => !t.open)
            t.forceOpen = true
            tryVerify(() => t.open)
            compare(findChild(t, "tooltipBubble").item, bubble)
        }

        function test_tooltipHiddenWhenSwitchedOff() {
            const t = createTemporaryObject(tooltip, root, { tooltipVisible: false })
            mouseMove(t, 5, 5)
            wait(100)
            verify(!t.open)
            t.tooltipVisible = true
            mouseMove(t, 6, 6)
            tryVerify(() => t.open)
        }

        function test_dotSizesAndTones() {
            const plain = createTemporaryObject(dot, root, { tone: MainNavBadgeTone.Success })
            compare(plain.width, 8)
            compare(plain.color, Qt.color("#318843"))
            const framed = createTemporaryObject(dot, root, { tone: MainNavBadgeTone.Warning, borderColor: "white" })
            compare(framed.width, 12)
            compare(framed.border.width, 2)
            compare(framed.color, ThemeHelpers.error)
            compare(plain.colorForTone(MainNavBadgeTone.Error), ThemeHelpers.error)
        }

        function test_dividerFade() {
            const d = createTemporaryObject(divider, root, { fade: true, inset: 20 })
            compare(d.lineWidth, 160)
            fuzzyCompare(d.fadeStop, 0.1, 1e-9)
            d.width = 50
            compare(d.fadeStop, 0.5)  // 16 / 10, limited to half
            d.width = 40
            compare(d.fadeStop, 0)    // no width left
            const plain = createTemporaryObject(divider, root)
            compare(plain.height, 1)
            compare(plain.lineWidth, 200)
        }

        function test_cooldownCountsDown() {
            const now = new Date(2025, 2, 5, 10, 0, 0)
            clock.setNow(now)
            const past = createTemporaryObject(cooldown, root, { endTime: new Date(2025, 2, 5, 9, 59, 0) })
            compare(past.remainingMs, 0)
            verify(!past.running)

            past.endTime = new Date(2025, 2, 5, 10, 0, 5)
            verify(past.running)
            compare(past.remainingSeconds, 5)
            compare(findChild(past, "label").text, "Erneut senden in 5 s")
            clock.advanceMs(5000)
            tryVerify(() => !past.running, 10000)
            compare(past.remainingMs, 0)
            compare(findChild(past, "label").text, "Erneut senden in 0 s")
        }
    }
}
