import QtQuick
import QtTest
import Halvex
import HalvexTest

// The treatment editor over the sample practice: labels by kind, the fields' checks once edited and on
// "Speichern", the room switch, and closing after a save.
Item {
    id: root
    width: 1200
    height: 900
    property int saveCalls: 0
    property int popped: 0

    TestLeistungen { id: samples }
    Item {
        id: stack
        anchors.fill: parent
        function back() { root.popped++ }
    }
    Component { id: screenComponent; AddOrUpdateTreatmentScreen { anchors.fill: parent } }
    DialogLayer {}

    TestCase {
        name: "AddOrUpdateTreatmentScreen"
        when: windowShown

        function init() {
            root.saveCalls = 0
            root.popped = 0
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
        function find(item, name) { return all(item, name)[0] || null }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, stack, { model: samples.treatmentEditor(kind, root) })
            waitForRendering(screen)
            return screen
        }
        function type(field, text) {
            field.input.forceActiveFocus()
            field.input.selectAll()
            if (text === "") keyClick(Qt.Key_Backspace)
            for (const c of text) keyClick(c === "," ? Qt.Key_Comma : c === "." ? Qt.Key_Period : c === " " ? Qt.Key_Space : c)
        }

        function test_labelsAndTitleFollowTheKind_data() {
            return [
                { tag: "new treatment", kind: "new", title: "Behandlung erstellen", hero: "treatment_null",
                  name: "Name (z. B. Krankengymnastik)", short: "Kurzname (z. B. KG)", room: true },
                { tag: "new sport therapy", kind: "newSport", title: "Sporttherapie erstellen", hero: "sport_treatment_null",
                  name: "Name (z. B. Gerätetraining)", short: "Kurzname (z. B. KGG)", room: false },
                { tag: "existing", kind: "existing", title: "Behandlung bearbeiten", hero: "treatment_1",
                  name: "Name (z. B. Krankengymnastik)", short: "Kurzname (z. B. KG)", room: true },
            ]
        }
        function test_labelsAndTitleFollowTheKind(data) {
            const screen = open(data.kind)
            tryCompare(screen.s, "roomManagementEnabled", data.room)
            compare(screen.page.title, data.title)
            compare(screen.page.heroTag, data.hero)
            compare(screen.page.primaryActionLabel, "Speichern")
            compare(find(screen, "treatmentName").label, data.name)
            compare(find(screen, "treatmentShortName").label, data.short)
            compare(find(screen, "withoutTherapistRow") !== null, data.room)
            // The statutory position number: not for sport therapies.
            compare(find(screen, "treatmentPositionNumber") !== null, data.kind !== "newSport")
            verify(find(screen, "initialConsultationRow") !== null)
            compare(screen.page.breadcrumbId, data.kind === "existing" ? "treatment_1" : "")
        }

        function test_anExistingEntryFillsTheFields() {
            const screen = open("existing")
            compare(find(screen, "treatmentName").text, "Krankengymnastik")
            compare(find(screen, "treatmentDuration").text, "20")
            compare(find(screen, "treatmentPrice").text, "28,50")
            compare(find(screen, "treatmentBgPrice").text, "23,10")
            compare(find(screen, "treatmentSelfPayPrice").text, "")
            compare(screen.page.breadcrumbLabel, "Krankengymnastik")
        }

        function test_fieldsCheckThemselvesOnceEditedAndAllOnSave() {
            const screen = open("new")
            const name = find(screen, "treatmentName")
            const duration = find(screen, "treatmentDuration")
            const price = find(screen, "treatmentPrice")
            // Nothing is marked before the user edits a field.
            compare(name.errorText, "")
            type(price, "1a2")
            compare(price.text, "12")
            compare(price.errorText, "")
            type(price, ".,")
            compare(price.errorText, "Ungültiger Betrag")
            type(price, "12,5")
            compare(price.errorText, "")
            type(duration, "0")
            compare(duration.errorText, "Dauer muss mindestens 1 Minute betragen.")
            type(duration, "3x0")
            compare(duration.text, "30")
            compare(duration.errorText, "")
            screen.page.primaryAction()
            compare(name.errorText, "Name ist ein Pflichtfeld")
            type(name, "   ")
            compare(name.errorText, "Name ist ein Pflichtfeld")
            type(duration, "")
            compare(duration.errorText, "Dauer ist ein Pflichtfeld")
            wait(50)
            compare(root.saveCalls, 0)
            type(name, "Fango")
            type(duration, "20")
            screen.page.primaryAction()
            tryCompare(root, "popped", 1)
            compare(root.saveCalls, 1)
        }

        // The fields' messages take lines kept free for them: "Preis Privat" stays under the pointer when
        // "Dauer" is refused, and no field moves when every one is.
        function test_aMessageMovesNoField() {
            const screen = open("new")
            const names = ["treatmentName", "treatmentShortName", "treatmentDuration", "treatmentPrice",
                           "treatmentBgPrice", "treatmentSelfPayPrice", "treatmentPositionNumber", "initialConsultationRow"]
            const places = () => names.map(n => n + "@" + Math.round(find(screen, n).mapToItem(null, 0, 0).y))
            wait(0)
            const before = places()
            type(find(screen, "treatmentDuration"), "0")
            compare(find(screen, "treatmentDuration").errorText, "Dauer muss mindestens 1 Minute betragen.")
            waitForRendering(screen)
            compare(places(), before, "duration refused")
            type(find(screen, "treatmentPrice"), ".,")
            screen.page.primaryAction()
            compare(find(screen, "treatmentName").errorText, "Name ist ein Pflichtfeld")
            waitForRendering(screen)
            compare(places(), before, "all refused")
        }

        function test_theSwitchesWriteTheState() {
            const screen = open("new")
            tryVerify(() => find(screen, "withoutTherapistRow") !== null)
            mouseClick(find(find(screen, "withoutTherapistRow"), "switch_Nur Raum"))
            tryCompare(screen.s, "withoutTherapist", true)
            // The last row, below the fold of a low window.
            const scroll = screen.page.scrollView
            scroll.contentY = scroll.maxScroll
            waitForRendering(screen)
            mouseClick(find(find(screen, "initialConsultationRow"), "switch_Erstgespräch"))
            tryCompare(screen.s, "initialConsultation", true)
        }
    }
}
