import QtQuick
import QtTest
import Halvex
import HalvexTest

// The rooms tab over sample rooms: the empty note, the room dialog for a new and an existing room
// (saving closes it; a blank or, for a new room, a taken name keeps it open with the field's message and
// the text as typed), the delete confirmation and the read-only tab without the practice-settings right.
Item {
    id: root
    width: 1000
    height: 700

    TestOfficeCatalog { id: samples }
    Component { id: screenComponent; RoomsScreen { anchors.fill: parent; viewModel: null } }
    DialogLayer {}

    TestCase {
        name: "RoomsScreen"
        when: windowShown

        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function all(item, name) {
            const out = []
            const walk = it => {
                if (it.objectName === name && it.visible) out.push(it)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return out
        }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, root)
            screen.viewModel = samples.rooms(kind, screen)
            waitForRendering(screen)
            return screen
        }
        function names(screen) { return screen.rows.map(r => r.name) }
        function dialog() {
            const found = all(root, "roomNameDialog")
            return found.length > 0 ? found[found.length - 1] : null
        }
        function press(item, name) {
            const buttons = all(item, name)
            verify(buttons.length > 0, name)
            mouseClick(buttons[buttons.length - 1])
        }

        function test_emptyListShowsItsNoteAndNoHeader() {
            const screen = open("empty")
            compare(all(screen, "roomsEmpty").length, 1)
            compare(findChild(screen, "roomsEmpty").message, "Noch keine Räume vorhanden.")
            compare(all(screen, "tableHeaderBar").length, 0)
        }

        // Each case: the row to open (none: "Raum erstellen"), the text typed, the key that saves, the
        // dialog's title and the names afterwards.
        function test_theRoomDialogSavesAndClosesAtOnce_data() {
            // By lower-case name and code unit: "Ä" after "z".
            const start = ["Behandlungsraum 1", "Behandlungsraum 2", "Gerätetraining", "Ärztezimmer"]
            return [
                { tag: "new room", row: "", text: "  Anmeldung ", enter: false, title: "Raum erstellen",
                  field: "", names: ["Anmeldung"].concat(start) },
                { tag: "new room with Enter", row: "", text: "Büro", enter: true, title: "Raum erstellen",
                  field: "", names: ["Behandlungsraum 1", "Behandlungsraum 2", "Büro", "Gerätetraining", "Ärztezimmer"] },
                { tag: "rename to another room's name", row: "Gerätetraining", text: "Behandlungsraum 1", enter: false,
                  title: "Raum umbenennen", field: "Gerätetraining",
                  names: ["Behandlungsraum 1", "Behandlungsraum 1", "Behandlungsraum 2", "Ärztezimmer"] },
                { tag: "rename", row: "Gerätetraining", text: "Trainingsfläche", enter: false, title: "Raum umbenennen",
                  field: "Gerätetraining", names: ["Behandlungsraum 1", "Behandlungsraum 2", "Trainingsfläche", "Ärztezimmer"] },
            ]
        }
        function test_theRoomDialogSavesAndClosesAtOnce(data) {
            const screen = open("rooms")
            compare(names(screen), ["Behandlungsraum 1", "Behandlungsraum 2", "Gerätetraining", "Ärztezimmer"])
            if (data.row === "") {
                mouseClick(findChild(screen, "roomsCreate"))
            } else {
                const row = findChild(screen, "roomRow_" + data.row)
                mouseClick(row, 40, row.height - 20)
            }
            tryCompare(DialogHost, "openCount", 1)
            const d = dialog()
            compare(d.title, data.title)
            const field = findChild(d, "dialogTextField")
            compare(field.text, data.field)
            tryVerify(() => field.inputHasFocus)
            d.controller.text = data.text
            if (data.enter) keyClick(Qt.Key_Return)
            else mouseClick(d.confirmButton)
            tryCompare(DialogHost, "openCount", 0)
            tryVerify(() => JSON.stringify(names(screen)) === JSON.stringify(data.names), 10000, JSON.stringify(names(screen)))
        }

        // Each case: the row to open (none: "Raum erstellen"), the refused text, the key that saves and the
        // field's message; the names stay, and a corrected name is then saved.
        function test_aRefusedNameKeepsTheDialogWithItsMessage_data() {
            return [
                { tag: "blank new room", row: "", text: "   ", enter: false, error: "Bitte einen Raumnamen eingeben.",
                  fixed: "Anmeldung" },
                { tag: "blank with Enter", row: "", text: "", enter: true, error: "Bitte einen Raumnamen eingeben.",
                  fixed: "Anmeldung" },
                { tag: "taken in other case", row: "", text: " gerätetraining ", enter: false,
                  error: "Ein Raum mit diesem Namen existiert bereits.", fixed: "Gerätetraining 2" },
                { tag: "blank rename", row: "Ärztezimmer", text: "  ", enter: true, error: "Bitte einen Raumnamen eingeben.",
                  fixed: "Anmeldung" },
            ]
        }
        function test_aRefusedNameKeepsTheDialogWithItsMessage(data) {
            const screen = open("rooms")
            const start = names(screen)
            if (data.row === "") {
                mouseClick(findChild(screen, "roomsCreate"))
            } else {
                const row = findChild(screen, "roomRow_" + data.row)
                mouseClick(row, 40, row.height - 20)
            }
            tryCompare(DialogHost, "openCount", 1)
            const d = dialog()
            const field = findChild(d, "dialogTextField")
            tryVerify(() => field.inputHasFocus)
            d.controller.text = data.text
            if (data.enter) keyClick(Qt.Key_Return)
            else mouseClick(d.confirmButton)
            wait(50)
            compare(DialogHost.openCount, 1)
            compare(field.errorText, data.error)
            compare(d.controller.text, data.text)
            compare(names(screen), start)
            // Typing clears the message; a name that may be saved closes the dialog.
            field.focusInput()
            keyClick(Qt.Key_A)
            compare(field.errorText, "")
            d.controller.text = data.fixed
            mouseClick(d.confirmButton)
            tryCompare(DialogHost, "openCount", 0)
            tryVerify(() => names(screen).indexOf(data.fixed) >= 0, 10000, JSON.stringify(names(screen)))
        }

        function test_deleteAsksWithTheNameAndRemovesOnConfirm() {
            const screen = open("rooms")
            const row = findChild(screen, "roomRow_Gerätetraining")
            mouseMove(row, row.width - 20, row.height / 2)
            mouseClick(row, row.width - 28, row.height / 2)
            tryCompare(DialogHost, "openCount", 1)
            const alert = all(root, "dialogAlert").pop()
            compare(alert.title, "Raum löschen")
            compare(alert.message, "Möchtest du den Raum \"Gerätetraining\" wirklich löschen?\n"
                    + "Bestehende Termine verlieren ihre Raum-Zuweisung.")
            mouseClick(all(alert, "confirmButton").concat(all(alert, "confirmButtonInline")).pop())
            tryCompare(DialogHost, "openCount", 0)
            tryVerify(() => names(screen).indexOf("Gerätetraining") < 0)
            compare(screen.rows.length, 3)
        }

        function test_withoutTheRightTheTabOnlyLists() {
            const screen = open("readonly")
            compare(screen.rows.length, 4)
            verify(!screen.canEdit)
            compare(all(screen, "roomsCreate").length, 0)
            const row = findChild(screen, "roomRow_Ärztezimmer")
            mouseClick(row, 40, row.height - 20)
            wait(50)
            compare(DialogHost.openCount, 0)
        }
    }
}
