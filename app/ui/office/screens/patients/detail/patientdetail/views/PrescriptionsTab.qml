import QtQuick
import Halvex

// The tab "Rezepte / Termine": the patient's prescriptions in a table card, 16 from the left, the top
// and the right. Columns: "Rezept vom", "Rezepttyp" (from 800, when the practice uses two types),
// "Behandlungen" (from 700), "Arzt" (from 900), "Termine", "Status" with the pills, and an empty 40 px
// column; date, doctor, count and status sort. A tap opens the prescription.
Item {
    id: root
    objectName: "prescriptionsTab"
    property PatientDetailPage model: null
    readonly property var pageValues: model ? model.page : ({})
    property real screenWidth: Window.width > 0 ? Window.width : width
    // The sort: the key ("" until a title was tapped) and the direction.
    property string sortKey: ""
    property bool ascending: true
    // Read again on every page change: the page values are part of the condition, since the compiled binding
    // drops a read whose value goes unused (and with it the dependency).
    readonly property var rows: root.pageValues && model ? model.prescriptionRows(sortKey, ascending) : []
    readonly property bool showType: !!pageValues.showTypeColumn

    function sortBy(key) { return asc => { root.sortKey = key; root.ascending = asc } }
    readonly property var headerColumns: {
        const out = [{ title: "Rezept vom", weight: 1, sortable: true, onSort: sortBy("date") }]
        if (showType) out.push({ title: "Rezepttyp", weight: 1, minScreenWidth: 800 })
        out.push({ title: "Behandlungen", weight: 1, minScreenWidth: 700 },
                 { title: "Arzt", weight: 1, minScreenWidth: 900, sortable: true, onSort: sortBy("doctor") },
                 { title: "Termine", weight: 1, sortable: true, onSort: sortBy("appointments") },
                 { title: "Status", weight: 2, sortable: true, onSort: sortBy("status") },
                 { title: "", width: 40 })
        return out
    }

    Item {
        x: 16
        y: 16
        width: root.width - 32
        height: root.height - 16
        ShrinkableTableSection {
            id: section
            objectName: "prescriptionsTableSection"
            anchors.fill: parent
            sidePadding: 0
            screenWidth: root.screenWidth
            table: Component {
                Item {
                    readonly property alias header: header
                    implicitHeight: root.rows.length > 0 ? header.height + list.contentHeight + 16 : header.height + 120
                    ListView {
                        id: list
                        objectName: "prescriptionsList"
                        anchors.fill: parent
                        visible: root.rows.length > 0
                        clip: true
                        topMargin: 66
                        bottomMargin: 8
                        model: root.rows
                        delegate: Column {
                            id: rowItem
                            required property var modelData
                            required property int index
                            width: ListView.view.width
                            Component {
                                id: pillsCell
                                Flow {
                                    spacing: 8
                                    Repeater {
                                        model: rowItem.modelData.pills
                                        delegate: PrescriptionStatusBadge {
                                            required property var modelData
                                            objectName: "prescriptionPill"
                                            status: modelData.label
                                            statusColor: modelData.color
                                            statusTooltip: modelData.tooltip
                                        }
                                    }
                                }
                            }
                            TableBodyRow {
                                objectName: "prescriptionRow"
                                width: parent.width
                                screenWidth: root.screenWidth
                                textColor: ThemeHelpers.onPrimary
                                cells: {
                                    const r = rowItem.modelData
                                    const out = [{ weight: 1, text: r.date }]
                                    if (root.showType) out.push({ weight: 1, minScreenWidth: 800, text: r.type || "\u200b" })
                                    out.push({ weight: 1, minScreenWidth: 700, text: r.treatments || "\u200b" },
                                             { weight: 1, minScreenWidth: 900, text: r.doctor || "\u200b" },
                                             { weight: 1, text: r.appointments },
                                             { weight: 2, child: pillsCell },
                                             { width: 40, spacer: true })
                                    return out
                                }
                                tapAction: function() { if (root.model) root.model.openPrescription(rowItem.modelData.index) }
                            }
                            TableRowDivider { visible: rowItem.index < root.rows.length - 1 }
                        }
                    }
                    TextEmptyList {
                        objectName: "prescriptionsEmptyMessage"
                        visible: root.rows.length === 0
                        y: 66 + 24
                        width: parent.width
                        message: "Noch keine Rezepte vorhanden."
                        color: ThemeHelpers.onPrimary
                        icon: 0xE121
                    }
                    TableHeader {
                        id: header
                        objectName: "prescriptionsTableHeader"
                        width: parent.width
                        screenWidth: root.screenWidth
                        columns: root.headerColumns
                    }
                }
            }
        }
    }
}
