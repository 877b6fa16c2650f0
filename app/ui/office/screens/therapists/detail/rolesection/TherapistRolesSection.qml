import QtQuick
import Halvex

// "Rollen": the three practice functions. Outside edit mode each as a row with icon, label, subtitle and
// an "Aktiv" or "Inaktiv" pill; in edit mode with a check box, which reacts (and with it the row) only
// when the person may edit the roles. A tick goes to toggleAction(stored role, selected); the box follows
// once the roles change.
Section {
    id: root
    // [{role, label, subtitle, icon, rounded, held, tooltip}]
    property var roles: []
    property bool editMode: false
    property bool mayEdit: false
    property var toggleAction: null
    readonly property bool reacts: mayEdit && editMode && typeof toggleAction === "function"

    title: "Rollen"
    subtitle: "Funktionen in der Praxis"
    icon: 0xE85E
    padding: 16

    Column {
        width: parent.width
        Repeater {
            model: root.roles
            delegate: Column {
                id: entry
                required property var modelData
                required property int index
                width: parent.width
                TableRowDivider { visible: !root.editMode && entry.index > 0 }
                Item {
                    objectName: "roleRow_" + entry.modelData.role
                    width: parent.width
                    height: 56
                    visible: !root.editMode
                    readonly property real ink: entry.modelData.held ? 1 : 0.55
                    Rectangle {
                        id: tile
                        width: 44
                        height: 44
                        radius: 16
                        anchors.verticalCenter: parent.verticalCenter
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.08)
                        opacity: parent.ink
                        Icon {
                            anchors.centerIn: parent
                            codePoint: entry.modelData.icon
                            rounded: !!entry.modelData.rounded
                            size: 22
                            color: ThemeHelpers.onPrimary
                        }
                    }
                    Column {
                        x: 44 + 12
                        width: Math.max(0, parent.width - x - pill.width - 8)
                        anchors.verticalCenter: parent.verticalCenter
                        TextTitleMedium {
                            width: parent.width
                            text: entry.modelData.label
                            maxLines: 1
                            color: ThemeHelpers.onPrimary
                            opacity: parent.parent.ink
                        }
                        TextBodySmall {
                            width: parent.width
                            text: entry.modelData.subtitle
                            maxLines: 1
                            color: ThemeHelpers.onPrimary
                            opacity: entry.modelData.held ? 0.7 : 0.45
                        }
                    }
                    StatusPill {
                        id: pill
                        objectName: "rolePill"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        label: entry.modelData.held ? "Aktiv" : "Inaktiv"
                        color: entry.modelData.held ? "#318843" : "#008EA8"
                        icon: entry.modelData.held ? 0xE668 : 0
                        tooltip: entry.modelData.tooltip
                    }
                }
                Item {
                    objectName: "roleEditRow_" + entry.modelData.role
                    width: parent.width
                    height: 48
                    visible: root.editMode
                    MouseArea {
                        anchors.fill: parent
                        enabled: root.reacts
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: root.toggleAction(entry.modelData.role, !entry.modelData.held)
                    }
                    TextBodyLarge {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - box.width - 8
                        text: entry.modelData.label
                        color: ThemeHelpers.onPrimary
                    }
                    CheckboxDefault {
                        id: box
                        objectName: "roleCheckbox"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        value: entry.modelData.held
                        changedAction: root.reacts ? (v => root.toggleAction(entry.modelData.role, v === true)) : null
                    }
                }
            }
        }
    }
}
