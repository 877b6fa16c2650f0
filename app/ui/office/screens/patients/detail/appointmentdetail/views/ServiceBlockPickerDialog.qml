import QtQuick
import QtQuick.Layouts
import Halvex

// The practice's service blocks to take over: "Übernehmen" closes with the ids of the ticked blocks in
// list order, "Abbrechen" without a result.
DialogAlertContent {
    id: root
    objectName: "serviceBlockPickerDialog"
    // [{id, name, count}]
    property var blocks: []
    property var chosen: []

    function toggle(id, on) {
        const next = chosen.filter(x => x !== id)
        if (on) next.push(id)
        chosen = next
    }

    title: "Leistungsblock übernehmen"
    confirmLabel: "Übernehmen"
    cancelLabel: "Abbrechen"
    closeOnAction: false
    confirmAction: function() {
        DialogHost.closeDialogOf(root, root.blocks.map(b => b.id).filter(id => root.chosen.indexOf(id) >= 0), true)
    }
    cancelAction: function() { root.close() }

    content: ColumnLayout {
        spacing: 4
        Repeater {
            model: root.blocks
            delegate: Row {
                id: block
                required property var modelData
                objectName: "serviceBlockOption"
                spacing: 8
                height: 40
                CheckboxDefault {
                    anchors.verticalCenter: parent.verticalCenter
                    value: root.chosen.indexOf(block.modelData.id) >= 0
                    changedAction: v => root.toggle(block.modelData.id, v)
                }
                TextBodyLarge {
                    anchors.verticalCenter: parent.verticalCenter
                    color: ThemeHelpers.onPrimary
                    text: block.modelData.name
                }
            }
        }
    }
}
