import QtQuick
import QtTest
import Halvex

// The complaints card over its working sample inside a scrolling page: numbered editors, delete from two
// entries on, drawing with synthetic pointer events (the page does not scroll), the reset, the pain
// colours and the side-by-side layout from 900 px.
Item {
    id: root
    width: 1300
    height: 900

    DialogLayer {}
    Component {
        id: pageComponent
        Flickable {
            id: page
            width: 1300
            height: 900
            contentWidth: width
            contentHeight: card.height + 400
            property real cardWidth: 1000
            readonly property alias card: card
            AnamnesisComplaintsPreview { id: card; width: page.cardWidth }
        }
    }

    TestCase {
        name: "AnamnesisComplaintsPreview"
        when: windowShown

        function find(item, name) {
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const r = find(item.children[i], name)
                if (r) return r
            }
            return null
        }
        function open(width) {
            const page = createTemporaryObject(pageComponent, root, { cardWidth: width || 1000 })
            waitForRendering(page)
            return page
        }
        function shape(points) { return points.map(p => p ? "p" : "|").join("") }

        function test_headersAndDeleteFollowTheNumberOfEntries() {
            const page = open()
            const card = page.card
            compare(card.subtitle, "Markiere die betroffene Stelle am Körper")
            compare(find(card, "complaintEntryHeading").text, "Beschwerde")
            compare(find(card, "complaintEntryMarked").text, "Noch keine Stelle markiert")
            verify(!find(card, "complaintDelete"))
            mouseClick(find(card, "complaintAdd"))
            compare(card.sample.count, 2)
            waitForRendering(page)
            const second = find(card, "complaintEditor_1")
            compare(find(find(card, "complaintEditor_0"), "complaintEntryHeading").text, "Beschwerde 1")
            compare(find(second, "complaintEntryHeading").text, "Beschwerde 2")
            mouseClick(find(second, "complaintDelete"))
            compare(card.sample.count, 1)
            waitForRendering(page)
            verify(!find(card, "complaintDelete"))
        }

        function test_drawingReportsStrokesAndNeverScrollsThePage() {
            const page = open()
            const card = page.card
            const drawing = find(card, "complaintDrawing")
            compare(drawing.height, 500)
            const y0 = page.contentY
            mousePress(drawing, 40, 60)
            mouseMove(drawing, 60, 120)
            mouseMove(drawing, 80, 200)
            mouseRelease(drawing, 80, 200)
            mousePress(drawing, 200, 300)
            mouseMove(drawing, 220, 340)
            mouseRelease(drawing, 220, 340)
            compare(page.contentY, y0)
            const points = card.sample.entries[0].points
            compare(shape(points), "ppp|pp|")
            verify(Math.abs(points[0].x - 40 / drawing.width) < 0.01)
            verify(Math.abs(points[0].y - 60 / drawing.height) < 0.01)
            compare(find(card, "complaintEntryMarked").text, "Stelle am Körper markiert")

            // Dragged beyond the edge: on the edge. A tap: one point and its end.
            mouseClick(find(card, "complaintDrawingReset"))
            compare(card.sample.entries[0].points.length, 0)
            verify(!find(card, "complaintDrawingReset"))
            mousePress(drawing, 10, 10)
            mouseMove(drawing, drawing.width + 80, -40)
            mouseRelease(drawing, drawing.width + 80, -40)
            const edge = card.sample.entries[0].points[1]
            compare(edge.x, 1)
            compare(edge.y, 0)
            mouseClick(find(card, "complaintDrawingReset"))
            mouseClick(drawing, 100, 100)
            compare(shape(card.sample.entries[0].points), "p|")
        }

        function test_fieldsReportAndThePainColourRunsFromGreenToRed() {
            const page = open()
            const card = page.card
            const editor = find(card, "complaintEditor_0")
            compare(find(card, "complaintPainLevelValue").text, "5")
            const expect = (level, r, g, b) => {
                const c = editor.painColor(level)
                fuzzyCompare(c.r * 255, r, 1.5)
                fuzzyCompare(c.g * 255, g, 1.5)
                fuzzyCompare(c.b * 255, b, 1.5)
            }
            expect(0, 0x31, 0x88, 0x43)
            expect(5, 0xE0, 0xA2, 0x3C)
            expect(10, 0xC3, 0x4A, 0x36)
            expect(3, 0x31 + (0xE0 - 0x31) * 0.6, 0x88 + (0xA2 - 0x88) * 0.6, 0x43 + (0x3C - 0x43) * 0.6)
            card.sample.setPainLevel(0, 9.6)
            compare(find(card, "complaintPainLevelValue").text, "10")
            verify(Qt.colorEqual(find(card, "complaintPainThumb").color, editor.painColor(10)))

            const characters = find(card, "complaintPainCharacter")
            mouseClick(find(characters, "chip_4"))
            compare(card.sample.entries[0].painCharacters, ["drückend"])
            mouseClick(find(characters, "chip_4"))
            compare(card.sample.entries[0].painCharacters, [])
            compare(find(card, "complaintOperatedState").text, "Nicht operiert")
            card.sample.setOperated(0, true)
            compare(find(card, "complaintOperatedState").text, "Operiert")
            compare(find(card, "complaintDuration").value, null)
            card.durationAction(0, "> 8 Jahre")
            compare(card.sample.entries[0].duration, "> 8 Jahre")
            compare(find(card, "complaintDescription").suggestions.length, 18)
        }

        function test_sideBySideFrom900Pixels_data() {
            // The card's padding of 16 and the panel's of 16 on each side.
            return [{ tag: "899", width: 899 + 64, side: false }, { tag: "900", width: 900 + 64, side: true }]
        }
        function test_sideBySideFrom900Pixels(data) {
            const page = open(data.width)
            const editor = find(page.card, "complaintEditor_0")
            compare(editor.sideBySide, data.side)
            const fields = find(page.card, "complaintFields")
            const figure = find(page.card, "complaintFigureArea")
            compare(fields.y > figure.y, !data.side)
        }
    }
}
