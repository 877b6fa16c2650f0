import QtQuick
import Halvex

// The end of a settings edit view: "Abbrechen" and "Speichern" ("Speichert…" while saving).
Item {
    id: root
    property bool saving: false
    property bool canSave: true
    property var cancelAction: null
    property var saveAction: null

    width: parent ? parent.width : implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.right: parent.right
        spacing: 8
        ButtonOutlined {
            objectName: "settingsCancel"
            label: "Abbrechen"
            icon: 0xE5CD
            pressAction: root.saving ? null : root.cancelAction
        }
        ButtonPrimary {
            objectName: "settingsSave"
            label: root.saving ? "Speichert…" : "Speichern"
            icon: 0xE161
            pressAction: root.saving || !root.canSave ? null : root.saveAction
        }
    }
}
