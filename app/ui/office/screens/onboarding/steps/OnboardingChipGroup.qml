import QtQuick
import Halvex

// A small bold caption in the primary colour above a wrapping row of chips, 10 apart.
Column {
    id: root
    property string caption: ""
    // [{name, label, selected}]
    property var chips: []
    // function(name).
    property var tapAction: null
    width: parent ? parent.width : implicitWidth
    spacing: 8
    TextBodySmall {
        objectName: "chipGroupCaption"
        text: root.caption
        fontWeight: Font.Bold
        font.letterSpacing: 0.8
        color: ThemeHelpers.primaryColor
    }
    Flow {
        width: root.width
        spacing: 10
        Repeater {
            model: root.chips
            WizardChoiceChip {
                required property var modelData
                objectName: "chip_" + modelData.name
                label: modelData.label
                selected: modelData.selected
                tapAction: () => { if (typeof root.tapAction === "function") root.tapAction(modelData.name) }
            }
        }
    }
}
