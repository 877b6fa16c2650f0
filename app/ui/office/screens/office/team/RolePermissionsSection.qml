import QtQuick
import Halvex

// "Rollen und Rechte": each right of reception and therapists as a check box over the resolved rights
// (admins hold every right); the boxes change only while the acting person is admin, and the reset
// shows only when there is a deviation from the defaults.
Section {
    id: root
    objectName: "rolePermissionsSection"
    property OfficeTeamViewModel viewModel: null
    property int revision: 0
    property var rows: revision >= 0 && viewModel ? viewModel.permissionRows : []
    property bool canManage: revision >= 0 && !!viewModel && viewModel.canManage
    property bool hasDeviations: revision >= 0 && !!viewModel && viewModel.hasPermissionDeviations

    title: "Rollen und Rechte"
    subtitle: "Was Empfang und Therapeuten dürfen"
    icon: 0xEF3D
    padding: 16

    Column {
        width: parent ? parent.width : root.width
        spacing: 8

        TextBodyMedium {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Admins dürfen immer alles. Für Empfang und Therapeuten gilt der Standard; hier lässt er sich enger oder weiter fassen."
        }
        Row {
            objectName: "permissionsHeader"
            width: parent.width
            TextBodySmall { width: parent.width - 3 * 96; text: "Recht"; font.bold: true }
            Repeater {
                model: ["Admin", "Empfang", "Therapeut"]
                TextBodySmall { required property string modelData; width: 96; horizontalAlignment: Text.AlignHCenter; text: modelData }
            }
        }
        Repeater {
            model: root.rows
            delegate: Column {
                id: rightItem
                required property var modelData
                width: parent ? parent.width : 0
                objectName: "permissionRow_" + modelData.key
                TableRowDivider {}
                Row {
                    width: parent.width
                    topPadding: 6
                    bottomPadding: 6
                    Column {
                        width: parent.width - 3 * 96
                        anchors.verticalCenter: parent.verticalCenter
                        TextBodyMedium { width: parent.width; wrapMode: Text.WordWrap; text: rightItem.modelData.label }
                        TextBodySmall { width: parent.width; wrapMode: Text.WordWrap; opacity: 0.7; text: rightItem.modelData.description }
                    }
                    Item {
                        width: 96; height: 32
                        anchors.verticalCenter: parent.verticalCenter
                        TooltipDefault {
                            anchors.centerIn: parent
                            message: "Admins dürfen immer alles."
                            Icon { codePoint: 0xE897; color: ThemeHelpers.onPrimary }
                        }
                    }
                    Repeater {
                        model: ["receptionist", "therapist"]
                        Item {
                            id: cell
                            required property string modelData
                            width: 96; height: 32
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            CheckboxDefault {
                                objectName: "permission_" + cell.modelData
                                anchors.centerIn: parent
                                value: rightItem.modelData[cell.modelData]
                                changedAction: root.canManage
                                    ? (v => root.viewModel.setRolePermissionFor(cell.modelData, rightItem.modelData.key, v))
                                    : null
                            }
                        }
                    }
                }
            }
        }
        ButtonOutlined {
            objectName: "resetPermissionsButton"
            visible: root.canManage && root.hasDeviations
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Standard wiederherstellen"
            icon: 0xF053
            pressAction: () => root.viewModel.resetRolePermissionsFromView()
        }
    }
}
