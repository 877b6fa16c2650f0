import QtQuick
import Halvex

// "Weitere Rezepte": the patient's other prescriptions, newest first, with their appointment counts and
// status; a row opens that prescription. The therapy-type column shows when the list mixes types (from
// a window width of 800).
Section {
    id: root
    property PrescriptionDetailPage model: null
    readonly property var h: model ? model.history : ({})
    readonly property var rows: h.rows || []

    title: "Weitere Rezepte"
    subtitle: "Alle Rezepte dieses Patienten"
    icon: 0xE889
    padding: 8

    Column {
        width: parent.width
        TableHeader {
            objectName: "historyHeader"
            width: parent.width
            columns: {
                const out = [{ title: "Rezept vom", weight: 1 }]
                if (root.h.showTypeColumn) out.push({ title: "Rezepttyp", weight: 1, minScreenWidth: 800 })
                out.push({ title: "Termine", weight: 1 }, { title: "Status", weight: 2 })
                return out
            }
        }
        Repeater {
            model: root.rows
            delegate: Column {
                id: row
                required property var modelData
                required property int index
                width: parent.width
                TableRowDivider { visible: row.index > 0; width: parent.width }
                TableBodyRow {
                    objectName: "historyRow"
                    width: parent.width
                    textColor: ThemeHelpers.onPrimary
                    tapAction: () => root.model.openHistoryPrescription(row.index)
                    cells: {
                        const out = [{ text: row.modelData.date, weight: 1 }]
                        if (root.h.showTypeColumn) out.push({ text: row.modelData.type, weight: 1, minScreenWidth: 800 })
                        out.push({ text: row.modelData.count, weight: 1 },
                                 { weight: 2, child: row.modelData.statusLabel ? badge : null })
                        return out
                    }
                    Component {
                        id: badge
                        PrescriptionStatusBadge {
                            status: row.modelData.statusLabel || ""
                            statusColor: row.modelData.statusColor || "#318843"
                            statusTooltip: row.modelData.statusTooltip || ""
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 8 }
    }
}
