import QtQuick
import QtTest
import Halvex
import HalvexTest

// The complaints page with its cards, tabs and delete confirmation, and the form of a new complaint
// with drawing, reset and the editor's choices.
Item {
    id: root
    width: 1400
    height: 1000

    TestComplaints { id: samples }
    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component { id: listScreen; ComplaintsScreen { anchors.fill: parent } }
    Component { id: formScreen; CreateComplaintScreen { anchors.fill: parent } }
    Component { id: listComponent; ComplaintsList { width: 600; height: 400 } }
    DialogLayer {}

    TestCase {
        name: "ComplaintsScreens"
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
        function findAll(item, name, out) {
            if (item.objectName === name && item.visible) out.push(item)
            for (let i = 0; i < item.children.length; ++i) findAll(item.children[i], name, out)
            return out
        }

        function test_theListShowsTheActiveComplaintsAsCards() {
            const screen = createTemporaryObject(listScreen, root)
            samples.fill(screen.model, "list")
            waitForRendering(screen)
            compare(screen.pageValues.title, "Lena Wagners Beschwerden")
            compare(screen.pageValues.breadcrumbId, "complaints_" + screen.pageValues.breadcrumbId.split("_")[1])
            compare(screen.pageValues.active.length, 3)
            compare(screen.pageValues.completed.length, 1)
            const cards = findAll(find(screen, "activeComplaints"), "complaintCard", [])
            compare(cards.length, 3)
            const done = findAll(find(screen, "completedComplaints"), "complaintCard", [])
            compare(done.length, 1)
            compare(find(done[0], "complaintToggle").label, "Wieder aktivieren")
            compare(find(cards[0], "complaintTitle").text, "Rückenschmerzen")
            const lines = findAll(cards[0], "complaintLine", []).map(l => l.text)
            compare(lines, ["Seit: 1–4 Wochen", "Schmerzstärke: 6/10", "stechend, ziehend"])
            verify(find(cards[0], "complaintFigure"))
            compare(find(cards[0], "bodyDrawing").strokeWidth, 10)
            compare(find(cards[0], "bodyDrawing").height, 300)
            // Without duration no "Seit:" line.
            compare(findAll(cards[2], "complaintLine", []).map(l => l.text), ["Schmerzstärke: 4/10", "dumpf"])
            compare(find(cards[0], "complaintToggle").label, "Abschließen")
        }

        function test_deletingAsksFirst() {
            const screen = createTemporaryObject(listScreen, root)
            samples.fill(screen.model, "list")
            waitForRendering(screen)
            const card = findAll(screen, "complaintCard", [])[0]
            const button = find(card, "complaintDelete")
            mouseClick(button)
            tryCompare(DialogHost, "openCount", 1)
            const dialog = find(root, "dialogAlert")
            compare(dialog.title, "Beschwerde löschen")
            compare(dialog.message, "Möchtest du diese Beschwerde wirklich löschen?")
            compare(dialog.confirmLabel, "Löschen")
            compare(dialog.cancelLabel, "Abbrechen")
            verify(dialog.destructive)
        }

        function test_emptyListsNameTheirTab() {
            const active = createTemporaryObject(listComponent, root, { cards: [], emptyText: "Keine aktuellen Beschwerden" })
            compare(find(active, "emptyListMessage").text, "Keine aktuellen Beschwerden")
            const screen = createTemporaryObject(listScreen, root)
            samples.fill(screen.model, "empty")
            waitForRendering(screen)
            compare(find(screen, "activeComplaints").emptyText, "Keine aktuellen Beschwerden")
            compare(findAll(screen, "complaintCard", []).length, 0)
        }

        function test_theFormDrawsAndResets() {
            const screen = createTemporaryObject(formScreen, root)
            samples.fill(screen.model, "form")
            waitForRendering(screen)
            compare(find(screen, "complaintEntryHeading").text, "Beschwerde")
            compare(find(screen, "complaintDescription").text, "Schmerzen im unteren Rücken")
            compare(screen.model.breadcrumbId, "create_complaint_12")
            const drawing = find(screen, "complaintDrawing")
            compare(drawing.height, 500)
            compare(drawing.strokeWidth, 18)
            verify(drawing.editable)
            const before = screen.model.entry.points.length
            verify(before > 0)
            mousePress(drawing, 50, 50)
            mouseMove(drawing, 80, 90)
            mouseRelease(drawing, 80, 90)
            const points = screen.model.entry.points
            compare(points.length, before + 4)
            verify(!points[before])
            verify(!!points[before + 1])
            verify(!points[before + 3])
            const reset = find(screen, "complaintDrawingReset")
            verify(reset)
            mouseClick(reset)
            compare(screen.model.entry.points.length, 0)
            compare(find(screen, "complaintDrawingReset"), null)
            // A pain character tapped twice is unselected again.
            compare(screen.model.entry.painCharacters, ["stechend", "ziehend"])
            screen.model.togglePainCharacter("dumpf")
            screen.model.togglePainCharacter("dumpf")
            compare(screen.model.entry.painCharacters, ["stechend", "ziehend"])
            compare(screen.model.entry.painLevel, 6)
            screen.model.setPainLevel(3.4)
            compare(screen.model.entry.painLevel, 3)
        }
    }
}
