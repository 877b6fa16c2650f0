import QtQuick
import QtQuick.Layouts
import Halvex

// "Behandlungen": one check box per offered treatment ({id, name}); "Speichern" closes with the
// checked ids, "Abbrechen" without a result.
DialogAlertContent {
    id: root
    objectName: "appointmentTreatmentsDialog"
    property var options: []
    property var initialSelection: []
    property var selection: initialSelection.slice()

    title: "Behandlungen"
    confirmLabel: "Speichern"
    cancelLabel: "Abbrechen"
    closeOnAction: false
    confirmAction: function() {
        const ids = root.options.map(o => o.id).filter(id => root.selection.indexOf(id) >= 0)
        DialogHost.closeDialogOf(root, ids, true)
    }
    cancelAction: function() { root.close() }

    function toggle(id, on) {
        const next = selection.filter(x => x !== id)
        if (on) next.push(id)
        selection = next
    }

    content: ColumnLayout {
        spacing: 4
        TextBodyLarge {
            objectName: "noTreatments"
            visible: root.options.length === 0
            Layout.fillWidth: true
            color: ThemeHelpers.onPrimary
            text: "Keine Behandlungen verfügbar."
        }
        Flickable {
            visible: root.options.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(list.implicitHeight, 320)
            contentWidth: width
            contentHeight: list.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: list
                width: parent.width
                Repeater {
                    model: root.options
                    delegate: Row {
                        id: entry
                        required property var modelData
                        objectName: "treatmentOption"
                        spacing: 8
                        height: 36
                        CheckboxDefault {
                            anchors.verticalCenter: parent.verticalCenter
                            value: root.selection.indexOf(entry.modelData.id) >= 0
                            changedAction: v => root.toggle(entry.modelData.id, v)
                        }
                        TextBodyLarge {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.name
                            color: ThemeHelpers.onPrimary
                        }
                    }
                }
            }
        }
    }
}
