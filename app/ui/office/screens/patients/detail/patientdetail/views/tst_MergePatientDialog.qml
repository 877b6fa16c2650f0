import QtQuick
import QtTest
import Halvex

Item {
    id: testCase
    width: 900
    height: 700

    property var results: []
    property bool answered: false
    readonly property string view: "qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/patientdetail/views/MergePatientDialog.qml"

    DialogLayer {}

    TestCase {
        name: "MergePatientDialog"
        when: windowShown

        function open(props) {
            testCase.answered = false
            DialogHost.showDialog(testCase.view, props).then(r => { testCase.results = testCase.results.concat([r]); testCase.answered = true })
            tryVerify(() => DialogHost.openCount === 1)
            wait(50)
            const layer = findChild(testCase, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            return scrim.contentHolder.children[0]
        }
        function init() { testCase.results = [] }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }

        function test_without_candidates_it_says_so_and_answers_nothing() {
            const d = open({ shownName: "Jörg Müller", candidates: [] })
            compare(d.title, "Patienten zusammenführen")
            compare(findChild(d, "mergeMessage").text, "Es gibt keinen weiteren Patienten mit dem Namen „Jörg Müller“.")
            compare(d.confirmLabel, "OK")
            compare(d.cancelLabel, "")
            verify(!findChild(d, "mergeCandidate0"))
            mouseClick(d.confirmButton)
            tryVerify(() => testCase.answered)
            compare(testCase.results, [undefined])
        }

        function test_a_tapped_row_answers_its_candidate_whatever_the_ids() {
            const d = open({ shownName: "Jörg Müller", candidates: [
                { id: 9, name: "Jörg Mueller", details: "keine weiteren Angaben", otherBirthDate: false },
                { id: 4, name: "Jörg Müller", details: "11.02.1985 · 0761 123", otherBirthDate: true }] })
            compare(findChild(d, "mergeMessage").text,
                    "Welcher doppelt angelegte Patient soll in „Jörg Müller“ zusammengeführt werden? Alle Termine, Rezepte, "
                    + "Rechnungen, Beschwerden usw. werden übernommen, das Duplikat wird gelöscht. Angaben, die hier noch "
                    + "fehlen, werden aus dem Duplikat ergänzt — was schon dasteht, bleibt.")
            compare(d.cancelLabel, "Abbrechen")
            const first = findChild(d, "mergeCandidate0"), second = findChild(d, "mergeCandidate1")
            compare(findChild(first, "mergeCandidateName").text, "Jörg Mueller")
            compare(findChild(first, "mergeCandidateDetails").text, "keine weiteren Angaben")
            verify(!findChild(first, "mergeBirthDateWarning").visible)
            verify(findChild(second, "mergeBirthDateWarning").visible)
            compare(findChild(second, "mergeCandidateDetails").text, "11.02.1985 · 0761 123")
            mouseClick(second)
            tryVerify(() => testCase.answered)
            compare(testCase.results, [4])
        }

        function test_cancel_answers_nothing() {
            const d = open({ shownName: "Jörg Müller", candidates: [{ id: 9, name: "Jörg Mueller", details: "x", otherBirthDate: false }] })
            mouseClick(d.cancelButton)
            tryVerify(() => testCase.answered)
            compare(testCase.results, [undefined])
        }
    }
}
