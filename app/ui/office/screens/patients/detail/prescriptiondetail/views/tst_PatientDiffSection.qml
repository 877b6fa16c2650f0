import QtQuick
import QtTest
import Halvex

Item {
    id: top
    width: 900
    height: 700

    Component { id: section; PatientDiffSection { width: 600; fadeDuration: 1; collapseDuration: 1 } }

    readonly property var street: ({ key: "street", label: "Straße", icon: 0xE0C8, patientVal: "–", prescriptionVal: "Lindenweg" })
    readonly property var zip: ({ key: "zip", label: "PLZ", icon: 0xE0C8, patientVal: "79098", prescriptionVal: "10115" })

    function findAll(item, name, out) {
        if (!item) return out
        if (item.objectName === name) out.push(item)
        for (let i = 0; i < item.children.length; ++i) findAll(item.children[i], name, out)
        return out
    }
    function findByName(item, name) { return findAll(item, name, [])[0] || null }

    TestCase {
        name: "PatientDiffSection"
        when: windowShown

        function test_nothingWithoutDifferences() {
            const s = createTemporaryObject(section, top, { diffs: [] })
            compare(s.implicitHeight, 0)
            verify(!s.card.visible)
        }

        function test_eachDifferenceAndTheButtonsAct() {
            const calls = []
            const s = createTemporaryObject(section, top, {
                diffs: [top.street, top.zip],
                applyAction: key => calls.push("apply " + key),
                dismissAction: key => calls.push("dismiss " + key),
                applyAllAction: keys => calls.push("applyAll " + keys.join(",")),
                dismissAllAction: keys => calls.push("dismissAll " + keys.join(","))
            })
            verify(s.implicitHeight > 0)
            compare(findByName(s, "patientDiffCount").count, 2)
            const streetRow = findByName(s, "patientDiff_street")
            compare(findByName(streetRow, "proposalCurrent").text, "nicht hinterlegt")
            compare(findByName(streetRow, "proposalNew").text, "Lindenweg")
            compare(findByName(findByName(s, "patientDiff_zip"), "proposalCurrent").text, "79098")
            mouseClick(findByName(streetRow, "proposalAccept"))
            mouseClick(findByName(findByName(s, "patientDiff_zip"), "proposalReject"))
            mouseClick(findByName(s, "applyAllDiffs"))
            mouseClick(findByName(s, "dismissAllDiffs"))
            compare(calls, ["apply street", "dismiss zip", "applyAll street,zip", "dismissAll street,zip"])
        }

        function test_shortLabelsBelow420_data() {
            return [
                { tag: "419", row: 419, dismiss: "Ablehnen", apply: "Übernehmen", icons: false },
                { tag: "420", row: 420, dismiss: "Alle ablehnen", apply: "Alle übernehmen", icons: true },
            ]
        }
        function test_shortLabelsBelow420(data) {
            const s = createTemporaryObject(section, top, { diffs: [top.zip] })
            const row = findByName(s, "patientDiffButtons")
            s.width = s.width + (data.row - row.width)
            compare(row.width, data.row)
            const dismiss = findByName(s, "dismissAllDiffs"), apply = findByName(s, "applyAllDiffs")
            compare(dismiss.label, data.dismiss)
            compare(apply.label, data.apply)
            compare(dismiss.icon !== 0, data.icons)
            compare(apply.icon !== 0, data.icons)
        }

        function test_fadesOutCollapsesAndComesBack() {
            const s = createTemporaryObject(section, top, { diffs: [top.zip] })
            const shown = s.implicitHeight
            verify(shown > 0)
            s.diffs = []
            // The last differences stay on the card while it fades.
            compare(findAll(s, "patientDiff_zip", []).length, 1)
            tryCompare(s, "fading", true)
            tryCompare(s, "collapsed", true)
            compare(s.card.opacity, 0)
            tryCompare(s, "implicitHeight", 0)
            verify(!s.card.visible)
            s.diffs = [top.street]
            verify(!s.fading)
            verify(!s.collapsed)
            compare(s.card.opacity, 1)
            verify(s.card.visible)
            tryVerify(() => s.implicitHeight > 0)
            compare(findAll(s, "patientDiff_street", []).length, 1)
        }

        function test_aDifferenceBackBeforeTheNextFrameKeepsTheCard() {
            const s = createTemporaryObject(section, top, { diffs: [top.zip] })
            s.diffs = []
            s.diffs = [top.zip]
            wait(0)
            verify(!s.fading)
            verify(s.card.visible)
        }
    }
}
