import QtQuick
import QtTest
import Halvex

Item {
    id: testCase
    width: 800
    height: 600

    property var result: undefined
    property bool closed: false

    DialogLayer {}

    TestCase {
        name: "TherapistDialogs"
        when: windowShown

        readonly property string base: "qrc:/qt/qml/Halvex/ui/office/screens/therapists/views/"

        function init() {
            testCase.result = undefined
            testCase.closed = false
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function show(file, properties) {
            DialogHost.showDialog(base + file, properties).then(function(r) {
                testCase.result = r
                testCase.closed = true
            })
            tryCompare(DialogHost, "openCount", 1)
            const layer = findChild(testCase, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            wait(30)
            return scrim.contentHolder.children[0]
        }
        function lines(d) {
            const out = []
            for (let i = 0; findChild(d, "conflictLine" + i); ++i) out.push(findChild(d, "conflictLine" + i).text)
            return out
        }

        function test_conflictLines_data() {
            const ignore = "Mit „Ignorieren“ wird die Änderung trotzdem gespeichert und die Termine bleiben unverändert."
            const ignoreOne = "Mit „Ignorieren“ wird die Änderung trotzdem gespeichert und der Termin bleibt unverändert."
            return [
                { tag: "one without a colleague", change: "absence", auto: 0, unassigned: 1, primary: "An andere übergeben", lines: [
                    "Katrin Engel hat 1 zukünftigen Termin in diesem Zeitraum.",
                    "1 kann nicht automatisch übertragen werden (kein freier Therapeut mit gleicher Rolle) — du wählst anschließend, wer ihn übernimmt.",
                    ignoreOne] },
                { tag: "three, two planned", change: "absence", auto: 2, unassigned: 1, primary: "An andere übertragen", lines: [
                    "Katrin Engel hat 3 zukünftige Termine in diesem Zeitraum.",
                    "2 können automatisch an Therapeuten mit gleicher Rolle übertragen werden.",
                    "1 kann nicht automatisch übertragen werden (kein freier Therapeut mit gleicher Rolle) — du wählst anschließend, wer ihn übernimmt.",
                    ignore] },
                { tag: "one planned, weekly hours", change: "weeklyPlan", auto: 1, unassigned: 0, primary: "An andere übertragen", lines: [
                    "Katrin Engel hat 1 zukünftigen Termin außerhalb der neuen Arbeitszeiten.",
                    "1 kann automatisch an Therapeuten mit gleicher Rolle übertragen werden.",
                    ignoreOne] },
                { tag: "four without a colleague, weekly hours", change: "weeklyPlan", auto: 0, unassigned: 4, primary: "An andere übergeben", lines: [
                    "Katrin Engel hat 4 zukünftige Termine außerhalb der neuen Arbeitszeiten.",
                    "4 können nicht automatisch übertragen werden (kein freier Therapeut mit gleicher Rolle) — du wählst anschließend, wer sie übernimmt.",
                    ignore] },
                { tag: "two without a colleague, roster", change: "roster", auto: 0, unassigned: 2, primary: "An andere übergeben", lines: [
                    "Katrin Engel hat 2 zukünftige Termine außerhalb des neuen Dienstplans.",
                    "2 können nicht automatisch übertragen werden (kein freier Therapeut mit gleicher Rolle) — du wählst anschließend, wer sie übernimmt.",
                    ignore] },
            ]
        }
        function test_conflictLines(row) {
            const d = show("AppointmentConflictDialog.qml", { therapistName: "Katrin Engel", change: row.change,
                                                              autoCount: row.auto, unassignedCount: row.unassigned })
            compare(d.title, "Termine betroffen")
            compare(lines(d), row.lines)
            compare(findChild(d, "transferButton").label, row.primary)
            compare(findChild(d, "abortButton").label, "Abbrechen")
            compare(findChild(d, "ignoreButton").label, "Ignorieren")
            compare(findChild(d, "cancelAllButton").label, "Alle absagen")
            // Right-aligned in this order (two rows when narrow): Abbrechen, Ignorieren, Alle absagen and
            // the primary button last.
            const at = ["abortButton", "ignoreButton", "cancelAllButton", "transferButton"].map(n => findChild(d, n))
                       .map(b => b.mapToItem(testCase, b.width, 0))
            for (let i = 1; i < at.length; ++i)
                verify(at[i].y > at[i - 1].y + 1 || (Math.abs(at[i].y - at[i - 1].y) <= 1 && at[i].x > at[i - 1].x),
                       JSON.stringify(at))
            if (at[3].y > at[1].y + 1) fuzzyCompare(at[1].x, at[3].x, 1)
        }

        function test_conflictButtonsAnswer_data() {
            return [
                { tag: "abort", button: "abortButton", answer: "abort" },
                { tag: "ignore", button: "ignoreButton", answer: "ignore" },
                { tag: "cancel all", button: "cancelAllButton", answer: "cancelAll" },
                { tag: "transfer", button: "transferButton", answer: "transfer" },
            ]
        }
        function test_conflictButtonsAnswer(row) {
            const d = show("AppointmentConflictDialog.qml", { therapistName: "Katrin Engel", autoCount: 1, unassignedCount: 0 })
            mouseClick(findChild(d, row.button))
            tryCompare(testCase, "closed", true)
            compare(testCase.result, row.answer)
        }

        function test_conflictDismissedGivesNothing() {
            show("AppointmentConflictDialog.qml", { therapistName: "Katrin Engel", autoCount: 1, unassignedCount: 0 })
            keyClick(Qt.Key_Escape)
            tryCompare(testCase, "closed", true)
            compare(testCase.result, undefined)
        }

        readonly property var team: [
            { id: 2, name: "Daniel Brückner", color: "#577DBA" },
            { id: 5, name: "Lea Sommer", color: "#9B5B8F" },
        ]

        function test_targetStartsWithTheFirstAndHandsOverTheChosen() {
            const d = show("TransferTargetDialog.qml", { therapistName: "Katrin Engel", count: 2, therapists: team })
            compare(d.title, "Termine übergeben an…")
            compare(findChild(d, "transferTargetMessage").text,
                    "Für 2 Termine gibt es keinen freien Therapeuten mit gleicher Rolle wie Katrin Engel. Bitte wähle, wer die Termine übernimmt.")
            compare(d.selectedId, 2)
            const first = findChild(d, "transferTarget2"), second = findChild(d, "transferTarget5")
            verify(first.selected && !second.selected)
            verify(first.color.a > 0 && second.color.a === 0)
            compare(first.radius, 16)
            compare(findChild(second, "transferTargetDot").color, Qt.color("#9B5B8F"))
            compare(findChild(second, "transferTargetDot").width, 14)
            mouseClick(second)
            compare(d.selectedId, 5)
            verify(second.selected && !first.selected)
            verify(d.confirmButton.interactive)
            compare(d.confirmButton.label, "Übergeben")
            mouseClick(d.confirmButton)
            tryCompare(testCase, "closed", true)
            compare(testCase.result.id, 5)
        }

        function test_targetForOneAndCancelled() {
            const d = show("TransferTargetDialog.qml", { therapistName: "Katrin Engel", count: 1, therapists: team.slice(0, 1) })
            verify(findChild(d, "transferTargetMessage").text.startsWith("Für 1 Termin gibt es"))
            mouseClick(d.cancelButton)
            tryCompare(testCase, "closed", true)
            compare(testCase.result, undefined)
        }

        function test_targetWithoutColleaguesCannotHandOver() {
            const d = show("TransferTargetDialog.qml", { therapistName: "Katrin Engel", count: 1, therapists: [] })
            compare(d.selectedId, null)
            verify(!d.confirmButton.interactive)
        }

        function test_unfitMessages_data() {
            const reasons = " außerhalb der Arbeitszeit, in einer Abwesenheit, in einem Meeting oder auf einem bestehenden Termin. Trotzdem übergeben?"
            return [
                { tag: "one", unfit: 1, unassigned: 3, message: "Ein Termin liegt bei Daniel Brückner" + reasons },
                { tag: "two of three", unfit: 2, unassigned: 3, message: "2 von 3 Terminen liegen bei Daniel Brückner" + reasons },
            ]
        }
        function test_unfitMessages(row) {
            const d = show("TransferUnfitDialog.qml", { unfitCount: row.unfit, unassignedCount: row.unassigned, targetName: "Daniel Brückner" })
            compare(d.title, "Termine passen nicht")
            compare(d.message, row.message)
            compare(d.confirmLabel, "Trotzdem übergeben")
            compare(d.cancelLabel, "Abbrechen")
            compare(d.maximumWidth, 380)
            d.confirm()
            tryCompare(testCase, "closed", true)
            compare(testCase.result, true)
        }

        function test_unfitCancelledAndDismissed() {
            let d = show("TransferUnfitDialog.qml", { unfitCount: 1, unassignedCount: 1, targetName: "Lea Sommer" })
            d.cancel()
            tryCompare(testCase, "closed", true)
            compare(testCase.result, false)
            init()
            show("TransferUnfitDialog.qml", { unfitCount: 1, unassignedCount: 1, targetName: "Lea Sommer" })
            keyClick(Qt.Key_Escape)
            tryCompare(testCase, "closed", true)
            compare(testCase.result, undefined)
        }
    }
}
