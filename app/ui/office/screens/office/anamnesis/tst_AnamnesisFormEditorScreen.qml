import QtQuick
import QtTest
import Halvex
import HalvexSamples

// The form editor over the sample form: sections as cards, field editors with move and delete where
// they apply, a new field in the last section, the look of choices following the options, typing that
// keeps its field, and the preview with its progress line.
Item {
    id: root
    width: 1400
    height: 1000

    SampleAnamnesis { id: samples }
    Component {
        id: screenComponent
        AnamnesisFormEditorScreen { anchors.fill: parent }
    }
    DialogLayer {}

    TestCase {
        name: "AnamnesisFormEditorScreen"
        when: windowShown

        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function find(item, name) {
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const r = find(item.children[i], name)
                if (r) return r
            }
            return null
        }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, root)
            samples.openEditor(screen.model, kind)
            waitForRendering(screen)
            return screen
        }
        function fieldEditor(screen, i) { return find(screen, "anamnesisFieldEditor_" + i) }

        function test_aNewFormStartsEmptyWithTheComplaintsSample() {
            const screen = open("new")
            compare(find(screen, "anamnesisEditorHeader").title, "Anamnesebogen")
            verify(find(screen, "anamnesisComplaintsPreview"))
            verify(!find(screen, "anamnesisEditorFields"))
            compare(find(screen, "anamnesisDefaultType").valueText, "Kein Standard")
            screen.model.addField()
            waitForRendering(screen)
            const first = fieldEditor(screen, 0)
            compare(first.title, "Fragen")
            verify(!find(first, "anamnesisFieldUp"))
            verify(!find(first, "anamnesisFieldDown"))
            verify(find(first, "anamnesisFieldDelete"))
            screen.model.showComplaints = false
            verify(!find(screen, "anamnesisComplaintsPreview"))
        }

        function test_sectionsAreCardsAndChoicesShowTheirOptions() {
            const screen = open("stored")
            compare(find(screen, "anamnesisEditorHeader").title, "Erstanamnese Physiotherapie")
            compare(find(screen, "anamnesisDefaultType").valueText, "Physiotherapie")
            const count = screen.model.draftCount
            compare(count, 8)
            const starts = []
            for (let i = 0; i < count; ++i) {
                const e = fieldEditor(screen, i)
                if (e.run.start) starts.push(e.title)
            }
            compare(starts, ["Fragen", "Beruf & Alltag", "Gesundheit", "Sport"])
            verify(!find(fieldEditor(screen, 0), "anamnesisFieldUp"))
            verify(find(fieldEditor(screen, 1), "anamnesisFieldUp"))
            verify(!find(fieldEditor(screen, count - 1), "anamnesisFieldDown"))
            // The info text has no required switch; a choice shows its tiles and follows its options.
            verify(!find(fieldEditor(screen, 0), "anamnesisFieldRequired"))
            const sport = fieldEditor(screen, 6)
            const preview = find(sport, "anamnesisFieldPreview")
            compare(preview.caption, "Wie oft treiben Sie Sport? *")
            screen.model.drafts[6].options.text = "  \n"
            compare(find(sport, "fieldPreviewNoOptions").text, "Noch keine Optionen — eine pro Zeile eintragen.")

            // A new field lands in the last section, as its own card's last field.
            screen.model.addField()
            waitForRendering(screen)
            const added = fieldEditor(screen, count)
            verify(!added.run.start)
            compare(screen.model.drafts[count].section.text, "Sport")
        }

        function test_typingKeepsTheFieldAndItsCursor() {
            const screen = open("stored")
            screen.model.showComplaints = false
            waitForRendering(screen)
            const editor = fieldEditor(screen, 1)
            const label = find(editor, "anamnesisFieldLabel")
            mouseClick(label)
            keyClick(Qt.Key_X)
            tryCompare(screen.model.drafts[1].label, "text", "Welchen Beruf üben Sie aus?x")
            compare(fieldEditor(screen, 1), editor)
            // Typing the section splits the card while the field stays.
            screen.model.drafts[2].section.text = "Alltag"
            verify(fieldEditor(screen, 2).run.start)
            compare(fieldEditor(screen, 1), editor)
        }

        function test_thePreviewCountsAnswersAndCloses() {
            const screen = open("stored")
            screen.model.showComplaints = false
            screen.showingPreview = true
            waitForRendering(screen)
            const preview = screen.preview.item
            compare(find(preview, "anamnesisPreviewTitle").text, "Vorschau · Erstanamnese Physiotherapie")
            const progress = find(preview, "anamnesisProgressText")
            compare(progress.text, "0 / 7 beantwortet")
            mouseClick(find(preview, "segmentYes"))
            compare(progress.text, "1 / 7 beantwortet")
            mouseClick(find(preview, "segmentNo"))
            compare(progress.text, "1 / 7 beantwortet")
            verify(!find(preview, "anamnesisComplaintsPreview"))
            preview.close()
            verify(!screen.preview.item)
            compare(screen.model.draftCount, 8)
        }

        function test_importedQuestionsAreAppendedAndTheSkippedOnesNamed() {
            const screen = open("imported")
            compare(screen.model.draftCount, 10)
            const box = find(screen, "anamnesisImportInfoBox")
            compare(find(box, "anamnesisImportInfoText").text,
                    "Nicht übernommen, weil der Fragebogen das schon abfragt (Patientendaten und Beschwerden): "
                    + "Name, Vorname, Geburtsdatum, Wo haben Sie Beschwerden?.")
            mouseClick(find(box, "anamnesisImportInfoHide"))
            verify(!find(screen, "anamnesisImportInfoBox"))
            compare(fieldEditor(screen, 9).title, "Alltag")
        }
    }
}
