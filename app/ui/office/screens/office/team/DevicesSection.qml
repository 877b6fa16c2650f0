import QtQuick
import Halvex

// "Geräte": the practice's devices with their status; "Konto" from 700 px, "Zuletzt aktiv" from 900 px.
// While the acting person is admin every other device offers the remote sign-out (until one is
// requested or done) and the removal from the list.
Section {
    id: root
    objectName: "devicesSection"
    property OfficeTeamViewModel viewModel: null
    property int revision: 0
    property var rows: revision >= 0 && viewModel ? viewModel.deviceRows : []
    // The columns "Konto" and "Zuletzt aktiv" follow the window's width.
    property real screenWidth: Window.width > 0 ? Window.width : width

    title: "Geräte"
    subtitle: "Wer ist eingeloggt — Fernabmeldung bei Verlust"
    icon: 0xE1B1
    padding: 16

    Column {
        width: parent ? parent.width : root.width
        spacing: 8

        TextEmptyList {
            objectName: "devicesEmpty"
            color: ThemeHelpers.onPrimary
            visible: root.rows.length === 0
            width: parent.width
            message: "Noch kein Gerät angemeldet."
            icon: 0xE1B1
        }
        TableHeader {
            objectName: "devicesHeader"
            visible: root.rows.length > 0
            width: parent.width
            screenWidth: root.screenWidth
            columns: [
                { title: "Gerät", weight: 2 },
                { title: "Konto", weight: 2, minScreenWidth: 700 },
                { title: "Zuletzt aktiv", weight: 1, minScreenWidth: 900 },
                { title: "Status", weight: 1 },
                { title: "", width: 40 }, { title: "", width: 40 }
            ]
        }
        Repeater {
            model: root.rows
            delegate: Column {
                id: deviceItem
                required property var modelData
                required property int index
                readonly property var row: modelData
                width: parent ? parent.width : 0
                objectName: "deviceRow_" + row.id

                Component {
                    id: deviceCell
                    Column {
                        TextBodyMedium { objectName: "deviceLabel"; text: deviceItem.row.label; maxLines: 1; width: parent.width }
                        TextBodySmall {
                            objectName: "deviceSecondLine"
                            text: deviceItem.row.secondLine
                            visible: text !== ""
                            opacity: 0.7
                            maxLines: 1
                            width: parent.width
                        }
                    }
                }
                Component {
                    id: accountCell
                    TextBodyMedium { objectName: "deviceAccount"; text: deviceItem.row.account; maxLines: 1 }
                }
                Component {
                    id: lastSeenCell
                    TextBodyMedium { objectName: "deviceLastSeen"; text: deviceItem.row.lastSeen; maxLines: 1 }
                }
                Component {
                    id: statusCell
                    Item {
                        implicitHeight: pill.height
                        StatusPill {
                            id: pill
                            objectName: "deviceStatus"
                            label: deviceItem.row.statusLabel
                            color: deviceItem.row.statusColor
                            tooltip: deviceItem.row.statusTooltip
                        }
                    }
                }
                TableBodyRow {
                    objectName: "deviceBodyRow"
                    textColor: ThemeHelpers.onPrimary
                    width: parent.width
                    screenWidth: root.screenWidth
                    cells: [
                        { weight: 2, child: deviceCell },
                        { weight: 2, minScreenWidth: 700, child: accountCell },
                        { weight: 1, minScreenWidth: 900, child: lastSeenCell },
                        { weight: 1, child: statusCell },
                        deviceItem.row.canSignOut
                            ? { width: 40, icon: 0xE9BA, tooltip: "Abmelden und Daten löschen",
                                onAction: () => root.viewModel.signOutDeviceById(deviceItem.row.id) }
                            : { width: 40, spacer: true },
                        deviceItem.row.canRemove
                            ? { width: 40, icon: Icons.Delete, tooltip: "Aus der Liste entfernen",
                                onAction: () => root.viewModel.removeDeviceById(deviceItem.row.id) }
                            : { width: 40, spacer: true }
                    ]
                }
                TableRowDivider { visible: deviceItem.index < root.rows.length - 1 }
            }
        }
    }
}
