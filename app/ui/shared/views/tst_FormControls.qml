import QtQuick
import QtTest
import Halvex

Item {
    id: testCase
    width: 800
    height: 600

    property var log: []
    function record(what) { log = log.concat([what]) }

    Component {
        id: chipsComponent
        ChipsRow {
            width: 500
            label: "Beschwerden"
            options: ["Rücken", "Nacken", "Knie"]
            toggleAction: function(t) { testCase.record(t) }
        }
    }
    Component { id: tileComponent; ChoiceCheckTile { width: 400; title: "Täglich"; tapAction: function() { testCase.record("tile") } } }
    Component { id: yesNoComponent; YesNoSegmented { changedAction: function(v) { testCase.record(v) } } }
    Component { id: checkComponent; CheckboxDefault {} }
    Component { id: switchComponent; SwitchDefault {} }

    TestCase {
        name: "FormControls"
        when: windowShown

        function init() { testCase.log = [] }

        function test_chipsShowOnlyWhatTheCallerPasses_data() {
            return [{ tag: "chips", pill: false }, { tag: "pills", pill: true }]
        }
        function test_chipsShowOnlyWhatTheCallerPasses(data) {
            const row = createTemporaryObject(chipsComponent, testCase, { pill: data.pill, selected: ["Knie", "Hüfte"] })
            compare(findChild(row, "chip_2").chosen, true)
            compare(findChild(row, "chip_2").color, ThemeHelpers.primaryColor)
            let chosen = 0  // "Hüfte" is no option and shows nothing
            for (let i = 0; i < 3; ++i) if (findChild(row, "chip_" + i).chosen) ++chosen
            compare(chosen, 1)
            mouseClick(findChild(row, "chip_0"))
            compare(testCase.log, ["Rücken"])
            verify(!findChild(row, "chip_0").chosen)  // until the caller passes it
            row.selected = ["Rücken"]
            verify(findChild(row, "chip_0").chosen)
            verify(!findChild(row, "chip_2").chosen)
        }

        function test_choiceTile() {
            const tile = createTemporaryObject(tileComponent, testCase)
            compare(tile.border.width, 1.5)
            compare(findChild(tile, "tileTitle").fontWeight, 500)
            mouseClick(tile)
            compare(testCase.log, ["tile"])
            tile.selected = true
            compare(tile.border.width, 2)
            compare(findChild(tile, "tileTitle").fontWeight, 600)
            tryCompare(findChild(tile, "tileMarker"), "color", ThemeHelpers.primaryColor)
        }

        function test_yesNo() {
            const s = createTemporaryObject(yesNoComponent, testCase)
            verify(!findChild(s, "segmentYes").highlighted)
            verify(!findChild(s, "segmentNo").highlighted)
            mouseClick(findChild(s, "segmentYes"))
            mouseClick(findChild(s, "segmentYes"))
            compare(testCase.log, [true, true])
            s.value = false
            verify(findChild(s, "segmentNo").highlighted)
            verify(!findChild(s, "segmentYes").highlighted)
            mouseClick(findChild(s, "segmentNo"))
            compare(testCase.log, [true, true, false])
            verify(findChild(s, "segmentYes").width >= 62)
        }

        function test_checkboxAndSwitchWithoutActionCannotChange_data() {
            return [{ tag: "checkbox", component: checkComponent }, { tag: "switch", component: switchComponent }]
        }
        function test_checkboxAndSwitchWithoutActionCannotChange(data) {
            const disabled = createTemporaryObject(data.component, testCase, { value: true })
            verify(!disabled.interactive)
            mouseClick(disabled)
            verify(disabled.value === true)
            const live = createTemporaryObject(data.component, testCase, {
                value: false, changedAction: function(v) { testCase.record(v) } })
            mouseClick(live)
            compare(testCase.log, [true])
            verify(live.value === false)  // the caller passes it back
            live.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(testCase.log, [true, true])
        }

        function test_checkboxMissingValueCountsAsFalse() {
            const box = createTemporaryObject(checkComponent, testCase, { value: null, changedAction: function(v) { testCase.record(v) } })
            verify(!box.checked)
            mouseClick(box)
            compare(testCase.log, [true])
        }

        function test_switchThumbColour() {
            const light = createTemporaryObject(switchComponent, testCase, { onDark: true })
            compare(light.thumb.color, ThemeHelpers.onPrimary)
            const plain = createTemporaryObject(switchComponent, testCase)
            compare(plain.thumb.color, ThemeHelpers.primaryColor)
            compare(plain.track.border.width, 0)
            fuzzyCompare(plain.track.color.a, 100 / 255, 0.01)
        }
    }
}
