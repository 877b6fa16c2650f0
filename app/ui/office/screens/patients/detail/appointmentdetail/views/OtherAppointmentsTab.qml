import QtQuick
import Halvex

// "Weitere Termine": the appointments without a real prescription, by start; cancelled ones struck
// through, the shown one marked. A row opens that appointment's own page (the shown one returns to the
// overview); nothing reacts while the patient is deleted.
Flickable {
    id: root
    objectName: "otherAppointmentsTab"
    property AppointmentDetailPage model: null
    readonly property var o: model ? model.others : ({})
    readonly property var rows: o.rows || []

    contentWidth: width
    contentHeight: section.height + 16 + 80
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Section {
        id: section
        x: 16
        y: 16
        width: root.width - 32
        padding: 8
        Column {
            width: parent.width
            TableHeader {
                width: parent.width
                columns: [{ title: "Termin", weight: 2 }, { title: "Status", weight: 2 }, { title: "", weight: 1 }]
            }
            Repeater {
                model: root.rows
                delegate: Column {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "otherAppointmentRow"
                    width: parent.width
                    TableRowDivider { visible: row.index > 0; width: parent.width }
                    TableBodyRow {
                        width: parent.width
                        tapAction: root.o.tappable ? () => root.model.openOtherAppointment(row.modelData.id) : null
                        cells: [
                            { weight: 2, child: startCell },
                            { weight: 2, child: statusCell },
                            { weight: 1, child: boxCell }
                        ]
                        Component {
                            id: startCell
                            Row {
                                spacing: 4
                                VamorIcon {
                                    visible: row.modelData.current
                                    anchors.verticalCenter: parent.verticalCenter
                                    codePoint: 0xE5DF
                                    size: 18
                                    color: ThemeHelpers.onPrimary
                                }
                                ThemedText {
                                    objectName: "otherAppointmentStart"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.start
                                    color: ThemeHelpers.onPrimary
                                    fontWeight: row.modelData.current ? 800 : -1
                                    strikeThrough: row.modelData.canceled
                                }
                            }
                        }
                        Component {
                            id: statusCell
                            Item {
                                width: pill.width
                                height: pill.height
                                AppointmentStatusPill { id: pill; appointment: row.modelData.appointment }
                            }
                        }
                        Component { id: boxCell; Item { width: 40; height: 40 } }
                    }
                }
            }
            TextEmptyList {
                objectName: "otherAppointmentsEmpty"
                visible: root.rows.length === 0
                width: parent.width
                message: "Keine weiteren Termine"
                icon: Icons.Event
            }
        }
    }
}
