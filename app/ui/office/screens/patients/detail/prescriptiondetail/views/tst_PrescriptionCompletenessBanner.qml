import QtQuick
import QtTest
import Halvex

Item {
    id: root
    width: 1000
    height: 700

    // Stands in for the page: the card's values and the jumps it asks for.
    QtObject {
        id: page
        property var completeness: ({})
        property var jumps: []
        property int manual: 0
        function jumpToField(field) { jumps = jumps.concat([field]) }
        function completeManually() { manual += 1 }
    }
    property int scans: 0

    function chip(field, label) {
        return { field: field, label: label, icon: 0xE873, focusTarget: "",
                 tooltip: field === "scan" ? "Das Rezept wurde noch nicht gescannt — tippen, um es jetzt zu scannen."
                                           : "„" + label + "“ fehlt noch — tippen, um das Feld auszufüllen." }
    }
    function incomplete(chips, editing) {
        return { shown: true, complete: false, ringValue: (12 - chips.length) / 12, percentText: Math.round((12 - chips.length) / 12 * 100) + "%",
                 missingCount: chips.length, total: 12, chips: chips, editing: !!editing,
                 offersManual: !editing && !(chips.length === 1 && chips[0].field === "scan") }
    }
    function complete(editing) {
        return { shown: true, complete: true, ringValue: 1, percentText: "100%", missingCount: 0, total: 12, chips: [],
                 editing: !!editing, offersManual: false }
    }

    Component {
        id: bannerComponent
        PrescriptionCompletenessBanner { model: page; scanAction: () => root.scans += 1 }
    }

    TestCase {
        name: "PrescriptionCompletenessBanner"
        when: windowShown

        function init() { page.jumps = []; page.manual = 0; root.scans = 0 }

        function visibleNamed(item, name) {
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = visibleNamed(item.children[i], name)
                if (found) return found
            }
            return null
        }
        function make(values, width) {
            page.completeness = values
            const b = createTemporaryObject(bannerComponent, root)
            verify(b)
            b.width = width || 1000
            return b
        }

        function test_incomplete_card_shows_share_count_chips_and_actions() {
            const b = make(incomplete([chip("diagnosis", "Befund")]))
            verify(b.height > 0)
            compare(visibleNamed(b, "completenessTitle").text, "Rezept unvollständig")
            compare(visibleNamed(b, "completenessPercent").text, "92%")
            verify(visibleNamed(b, "completenessCount"))
            const pill = visibleNamed(b, "missingChip_diagnosis")
            verify(pill)
            compare(pill.tooltip, "„Befund“ fehlt noch — tippen, um das Feld auszufüllen.")
            mouseClick(pill)
            compare(page.jumps, ["diagnosis"])
            mouseClick(visibleNamed(b, "completeManuallyButton"))
            compare(page.manual, 1)
            mouseClick(visibleNamed(b, "bannerScanButton"))
            compare(root.scans, 1)
        }

        function test_scan_chip_scans_and_only_the_scan_missing_offers_no_manual_completion() {
            const b = make(incomplete([chip("scan", "Rezept-Scan")]))
            verify(!visibleNamed(b, "completeManuallyButton"))
            verify(visibleNamed(b, "bannerScanButton"))
            mouseClick(visibleNamed(b, "missingChip_scan"))
            compare(root.scans, 1)
            compare(page.jumps, [])
            // In edit mode the manual action is hidden too; the chips still jump.
            page.completeness = incomplete([chip("date", "Datum"), chip("doctor", "Hauptarzt")], true)
            verify(!visibleNamed(b, "completeManuallyButton"))
            mouseClick(visibleNamed(b, "missingChip_doctor"))
            compare(page.jumps, ["doctor"])
        }

        function test_actions_stand_beside_the_texts_from_700_px_and_below_them_narrower() {
            const wide = make(incomplete([chip("date", "Datum")]), 800)
            verify(visibleNamed(wide, "bannerScanButton"))
            verify(!visibleNamed(wide, "bannerScanButtonBelow"))
            const narrow = make(incomplete([chip("date", "Datum")]), 500)
            verify(!visibleNamed(narrow, "bannerScanButton"))
            const below = visibleNamed(narrow, "bannerScanButtonBelow")
            verify(below)
            const title = visibleNamed(narrow, "completenessTitle")
            tryVerify(() => below.mapToItem(narrow, 0, 0).y > title.mapToItem(narrow, 0, 0).y + title.height)
        }

        function test_a_prescription_complete_from_the_start_shows_nothing() {
            const b = make(complete(false))
            compare(b.height, 0)
            compare(b.fade.phase, "neverIncomplete")
        }

        function test_complete_after_incomplete_waits_fades_and_collapses_and_comes_back_when_emptied() {
            const b = make(incomplete([chip("diagnosis", "Befund")], true))
            page.completeness = complete(true)
            compare(visibleNamed(b, "completenessTitle").text, "Rezept vollständig")
            compare(b.fade.phase, "completeEditing")
            verify(b.height > 0)
            page.completeness = complete(false)
            compare(b.fade.phase, "waiting")
            tryCompare(b.fade, "phase", "fading", 5000)
            tryCompare(b.fade, "collapsed", true, 10000)
            tryCompare(b, "height", 0, 10000)
            page.completeness = incomplete([chip("diagnosis", "Befund")])
            compare(b.fade.phase, "incomplete")
            tryVerify(() => b.height > 0)
            tryCompare(b.card, "opacity", 1, 10000)
        }
    }
}
