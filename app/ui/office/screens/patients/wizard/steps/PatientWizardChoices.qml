import QtQuick
import Halvex

// A wrapping row of choice chips, 8 apart; each option carries label and selected, a tap goes to tapAction.
Flow {
    id: root
    property var options: []
    property var tapAction: null
    property string chipNamePrefix: "wizardChip_"
    width: parent ? parent.width : implicitWidth
    spacing: 8
    Repeater {
        // By count, so that a change of selection rebinds the chips instead of rebuilding them.
        model: root.options.length
        WizardChoiceChip {
            required property int index
            readonly property var modelData: root.options[index] || ({ label: "", selected: false })
            objectName: root.chipNamePrefix + modelData.label
            label: modelData.label
            selected: modelData.selected
            tapAction: () => { if (root.tapAction) root.tapAction(modelData) }
        }
    }
}
