import QtQuick
import QtTest
import Halvex

// A practice form as answerable cards: runs of one group with their titles, the kinds of control
// reporting their answers, required markers and missing fields, and the progress line following typing.
Item {
    id: root
    width: 900
    height: 1400

    DialogLayer {}
    Component { id: controllerMaker; TextController {} }
    Component {
        id: formComponent
        Column {
            id: form
            width: 800
            property var fields: []
            property var controllers: ({})
            property var answers: ({})
            property var missing: []
            property string name: ""
            readonly property alias section: section
            readonly property alias progress: progress
            function change(id, value) {
                const next = Object.assign({}, answers)
                if (value === null) delete next[id]
                else next[id] = value
                answers = next
            }
            AnamnesisFormProgress {
                id: progress
                fields: form.fields
                controllers: form.controllers
                answers: form.answers
            }
            DynamicAnamnesisSection {
                id: section
                width: form.width
                title: form.name
                fields: form.fields
                controllers: form.controllers
                answers: form.answers
                missingIds: form.missing
                keys: ({ beruf: "scrollKey_beruf" })
                changeAction: (id, value) => form.change(id, value)
            }
        }
    }

    TestCase {
        name: "DynamicAnamnesisSection"
        when: windowShown

        function find(item, name) {
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const r = find(item.children[i], name)
                if (r) return r
            }
            return null
        }
        function field(id, type, extra) {
            return Object.assign({ id: id, label: "Frage " + id, type: type, required: false, options: [], group: "" }, extra || {})
        }
        function open(fields, name) {
            const controllers = {}
            for (const f of fields)
                if (f.type === "text" || f.type === "textarea" || f.type === "number") controllers[f.id] = controllerMaker.createObject(root)
            const form = createTemporaryObject(formComponent, root, { fields: fields, controllers: controllers, name: name || "" })
            waitForRendering(form)
            return form
        }
        function titles(form) {
            const out = []
            for (let i = 0; ; ++i) {
                const run = find(form.section, "anamnesisRun_" + i)
                if (!run) return out
                out.push(run.title)
            }
        }

        function test_runsOfOneGroupAreCardsTitledByPosition() {
            let form = open([field("a", "text", { group: "A" }), field("b", "text", { group: "A" }), field("c", "text"),
                             field("d", "text", { group: "B" }), field("e", "text", { group: "A" })], "Erstanamnese")
            compare(titles(form), ["A", "Weitere Fragen", "B", "A"])
            form = open([field("a", "yesno"), field("b", "date")], "   ")
            compare(titles(form), ["Anamnese"])
            form = open([field("a", "yesno")], " Rückenschule ")
            compare(titles(form), [" Rückenschule "])
        }

        function test_choicesReportAndRequiredFieldsAreMarked() {
            const form = open([field("s", "select", { required: true, options: ["Nie", "Oft"] }),
                               field("m", "multiselect", { required: true, options: ["Laufen", "Rad", "Yoga"] }),
                               field("y", "yesno", { required: true }),
                               field("i", "info", { label: "Bitte vollständig ausfüllen." }),
                               field("beruf", "text", { required: true, label: "Beruf" })])
            compare(find(form.section, "anamnesisInput_beruf").label, "Beruf *")
            verify(find(form.section, "scrollKey_beruf"))
            compare(find(form.section, "anamnesisInfo_i").text, "Bitte vollständig ausfüllen.")
            compare(AnamnesisFormRules.missingRequiredFieldIds(form.controllers, form.fields, form.answers), ["s", "m", "y", "beruf"])

            const tile = () => find(find(form.section, "anamnesisInput_s"), "anamnesisOption_1")
            mouseClick(tile())
            compare(form.answers.s, "Oft")
            verify(tile().selected)
            mouseClick(tile())
            compare(form.answers.s, undefined)

            const chips = find(form.section, "anamnesisInput_m")
            mouseClick(find(chips, "chip_2"))
            mouseClick(find(chips, "chip_0"))
            compare(form.answers.m, ["Yoga", "Laufen"])
            mouseClick(find(find(form.section, "anamnesisInput_m"), "chip_2"))
            compare(form.answers.m, ["Laufen"])

            mouseClick(find(form.section, "segmentNo"))
            compare(form.answers.y, false)
            compare(find(form.section, "yesNoSegmented").value, false)

            form.missing = AnamnesisFormRules.missingRequiredFieldIds(form.controllers, form.fields, form.answers)
            compare(form.missing, ["s", "beruf"])
            verify(find(form.section, "anamnesisMissing_s"))
            compare(find(form.section, "anamnesisMissing_beruf").text, "Bitte ausfüllen — Pflichtfeld.")
            verify(!find(form.section, "anamnesisMissing_m"))
        }

        function test_theProgressFollowsTypingAndCountsNoInfo() {
            const form = open([field("t", "text"), field("n", "number"), field("y", "yesno"), field("i", "info"),
                               field("d", "date")])
            compare(find(form.progress, "anamnesisProgressText").text, "0 / 4 beantwortet")
            form.controllers.t.text = "Lehrerin"
            compare(find(form.progress, "anamnesisProgressText").text, "1 / 4 beantwortet")
            form.controllers.n.text = "   "
            compare(form.progress.answered, 1)
            form.change("y", true)
            form.change("y", false)
            compare(find(form.progress, "anamnesisProgressText").text, "2 / 4 beantwortet")
            compare(find(form.progress, "anamnesisProgressFill").width, 90)
            // A date answer that is no date leaves the field empty.
            form.change("d", "im Frühjahr")
            verify(!find(form.section, "anamnesisInput_d").hasValue)
            form.change("d", "2025-04-01")
            const date = find(form.section, "anamnesisInput_d")
            verify(date.hasValue)
            compare(find(form.progress, "anamnesisProgressText").text, "3 / 4 beantwortet")
            // The cross beside the date removes the answer; so does Delete on the field.
            mouseClick(find(date, "dateClearArea"))
            verify(!("d" in form.answers))
            verify(!find(date, "dateClearIcon"))
            compare(find(form.progress, "anamnesisProgressText").text, "2 / 4 beantwortet")
            form.change("d", "2025-04-02")
            date.forceActiveFocus()
            keyClick(Qt.Key_Delete)
            verify(!("d" in form.answers))

            const infos = open([field("a", "info"), field("b", "info")])
            verify(!infos.progress.visible)
        }

        function test_numbersTakeDigitsOnly() {
            const form = open([field("n", "number")])
            const input = find(form.section, "anamnesisInput_n")
            mouseClick(input)
            keyClick(Qt.Key_4)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_2)
            tryCompare(form.controllers.n, "text", "42")
        }
    }
}
