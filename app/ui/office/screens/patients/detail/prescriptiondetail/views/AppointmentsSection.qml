import QtQuick
import Halvex

// The prescription's appointments: a table sortable by date and status, the open points in a badge
// (to plan, without status, without report) and the button that plans the missing ones. Light while
// something is open, filled brand style when nothing is.
Section {
    id: root
    objectName: "appointmentsSection"
    property PrescriptionDetailPage model: null
    readonly property var a: model ? model.appointments : ({})
    readonly property bool open: (a.total || 0) >= 1
    // Sort key ("date" or "status") and direction; the initial order is by start, earliest first.
    property string sortKey: "date"
    property bool ascending: true
    // Read again whenever a row's values change (rowsKey) or the sort does.
    readonly property var rows: {
        const key = model && model.opened ? model.appointments.rowsKey : undefined
        return key === undefined ? [] : model.appointmentRows(sortKey, ascending)
    }
    readonly property color textColor: open ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary

    darkSurface: !open
    padding: 8

    Column {
        width: parent.width
        spacing: 0
        TableHeader {
            id: header
            objectName: "appointmentsHeader"
            width: parent.width
            onPrimaryContainer: root.open
            columns: [
                { title: root.a.title || "", weight: 2, sortable: true, badgeCount: root.a.total || 0, badgeTooltip: root.a.hint || "",
                  onSort: asc => { root.sortKey = "date"; root.ascending = asc } },
                { title: "Status", weight: 2, sortable: true, onSort: asc => { root.sortKey = "status"; root.ascending = asc } },
                { title: "", weight: 1 }
            ]
        }
        Repeater {
            model: root.rows
            delegate: Column {
                id: row
                required property var modelData
                required property int index
                objectName: "appointmentRow"
                width: parent.width
                TableRowDivider {
                    visible: row.index > 0
                    width: parent.width
                    color: root.open ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.15) : "transparent"
                }
                TableBodyRow {
                    width: parent.width
                    textColor: root.textColor
                    tapAction: () => root.model.openAppointment(row.modelData.id)
                    readonly property bool marked: root.model !== null && root.model.markedAppointmentId > 0
                                                   && row.modelData.id === root.model.markedAppointmentId
                    cells: [
                        marked ? { weight: 2, child: markedStart }
                               : { text: row.modelData.start, weight: 2, strikeThrough: row.modelData.canceled },
                        { weight: 2, child: statusCell },
                        { text: "", weight: 1 }
                    ]
                    // The row of the appointment whose page embeds this list.
                    Component {
                        id: markedStart
                        Row {
                            objectName: "markedAppointmentStart"
                            spacing: 4
                            VamorIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                codePoint: 0xE5DF
                                size: 18
                                color: root.textColor
                            }
                            ThemedText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.start
                                color: root.textColor
                                fontWeight: 800
                                strikeThrough: row.modelData.canceled
                            }
                        }
                    }
                    Component {
                        id: statusCell
                        Flow {
                            spacing: 4
                            AppointmentStatusPill {
                                appointment: row.modelData.appointment
                                onLightBackground: root.open
                            }
                            StatusPill {
                                objectName: "reportMissingPill"
                                visible: row.modelData.reportMissing
                                label: "Bericht fehlt"
                                color: "#C34A36"
                                tooltip: "Für den stattgefundenen Termin wurde noch kein Bericht erfasst — tippen, um ihn jetzt zu erfassen."
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: root.model.openReport(row.modelData.id)
                                }
                            }
                        }
                    }
                }
            }
        }
        TextEmptyList {
            objectName: "appointmentsEmpty"
            visible: root.rows.length === 0
            width: parent.width
            message: "Noch keine Termine"
            icon: Icons.Event
        }
        Item {
            visible: (root.a.planLabel || "") !== ""
            width: parent.width
            height: visible ? planButton.height + 16 : 0
            ButtonPrimary {
                id: planButton
                objectName: "planMissingButton"
                anchors.centerIn: parent
                label: root.a.planLabel || ""
                icon: 0xEF85
                pressAction: () => root.model.planMissingAppointments()
            }
        }
    }
}
