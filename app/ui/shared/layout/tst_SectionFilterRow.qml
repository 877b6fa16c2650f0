import QtQuick
import QtTest
import Halvex

// The filter-chip row above a list: no height while closed, the animated opening, chips in their own
// colour or the primary one, wrapping, and the actions.
Item {
    id: root
    width: 800
    height: 600

    property var log: []
    function record(what) { log = log.concat([what]) }

    SectionFilterEntry { id: inactive; label: "Inaktive anzeigen"; selected: true; color: "#008EA8"; selectedAction: s => root.record("inaktiv=" + s) }
    Component {
        id: rowComponent
        SectionFilterRow {
            width: 600
            title: "Sektionen:"
            // An entry object and a plain one without colour, as a view model passes it.
            entries: [inactive, { label: "MT", selected: false, selectedAction: s => root.record("MT=" + s) }]
            closeAction: () => root.record("close")
        }
    }
    Column {
        id: column
        width: 600
        SectionFilterRow { id: above; width: parent.width; title: "Filtern:" }
        Rectangle { id: below; width: 10; height: 10 }
    }

    TestCase {
        name: "SectionFilterRow"
        when: windowShown

        function init() { root.log = [] }

        // The heights of one opening of the row above, each with the milliseconds since it was opened.
        function sampleOpening() {
            const samples = []
            let start = 0
            const track = () => samples.push({ ms: Date.now() - start, height: above.height })
            above.heightChanged.connect(track)
            start = Date.now()
            above.open = true
            tryCompare(above, "height", above.openHeight, 10000)
            above.heightChanged.disconnect(track)
            return samples
        }

        function test_closedTakesNoSpaceAndOpeningAnimates() {
            compare(above.height, 0)
            compare(below.y, 0)
            // A busy machine may draw no frame early in an opening; such an opening is tried again.
            let gradual = false, easedOut = false
            for (let attempt = 0; attempt < 5 && !(gradual && easedOut); ++attempt) {
                const samples = sampleOpening()
                gradual = gradual || samples.some(s => s.height > 0 && s.height < above.openHeight)
                // A sample is taken after the animation's own time, so a linear one never passes this.
                easedOut = easedOut || samples.some(s => s.height > above.openHeight / 2 && s.ms < 125)
                // The column lays out on its next polish.
                tryCompare(below, "y", above.openHeight)
                above.open = false
                tryCompare(above, "height", 0, 10000)
                tryCompare(below, "y", 0)
            }
            verify(gradual, "grows over its time, not at once")
            // Ease-out: past half of its height before half of its 250 ms.
            verify(easedOut, "past half of its height early")
        }

        function test_chipsTakeTheirColourOrThePrimaryOne() {
            const row = createTemporaryObject(rowComponent, root, { open: true })
            tryCompare(row, "height", row.openHeight)
            compare(findChild(row, "sectionFilterTitle").text, "Sektionen:")
            const own = findChild(row, "filterChip_0"), plain = findChild(row, "filterChip_1")
            verify(Qt.colorEqual(own.border.color, "#008EA8"))
            verify(Qt.colorEqual(own.color, "#008EA8"))  // selected: filled
            verify(Qt.colorEqual(plain.border.color, ThemeHelpers.primaryColor))
            compare(plain.color.a, 0)  // not selected: transparent
            compare(own.radius, 24)
        }

        function test_chipsCallTheirActionAndTheCloseButtonItsOwn() {
            const row = createTemporaryObject(rowComponent, root, { open: true })
            tryCompare(row, "height", row.openHeight)
            mouseClick(findChild(row, "filterChip_1"))
            mouseClick(findChild(row, "filterChip_0"))
            compare(root.log, ["MT=true", "inaktiv=false"])
            compare(findChild(row, "filterCloseTooltip").message, "Filter schließen")
            mouseClick(row.closeButton)
            compare(root.log, ["MT=true", "inaktiv=false", "close"])
        }

        function test_chipsWrapWhenTheyDoNotFit() {
            const many = []
            for (let i = 0; i < 12; ++i) many.push({ label: "Filter Nummer " + i, selected: i % 2 === 0 })
            const row = createTemporaryObject(rowComponent, root, { open: true, entries: many, width: 500 })
            const first = findChild(row, "filterChip_0"), last = findChild(row, "filterChip_11")
            tryVerify(() => last.mapToItem(row, 0, 0).y > first.mapToItem(row, 0, 0).y, 10000, "the last chip sits on a later line")
            verify(last.mapToItem(row, last.width, 0).x <= row.width)
            verify(row.openHeight > 2 * first.height)
            tryCompare(row, "height", row.openHeight)  // the row grows with its lines
        }
    }
}
