import QtQuick
import Halvex

// "Warteliste": the waiting patients in their order with availability and status; a red dot marks an
// entry with a free slot now. A row's tap books it (the found slot after a question, else the planner);
// the row's icons edit and delete; the bottom bar creates an entry through the patient picker.
StackedDetailScreen {
    id: screen
    objectName: "waitlistScreen"
    property string routeName: "WaitlistRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property WaitlistViewModel model: WaitlistViewModel {}
    // Rebuilt with every new state (and so with every change of a source).
    readonly property var rows: model && model.state ? model.rows() : []

    viewModel: model
    Component.onCompleted: if (model) model.attachContext(screen)
    onModelChanged: if (model) model.attachContext(screen)
    Component.onDestruction: if (model) model.dispose()

    detailBuilder: Component {
        DetailScreen {
            heroTag: "waitlist"
            title: "Warteliste"
            primaryActionLabel: "Warteeintrag erstellen"
            primaryActionIcon: Icons.Plus
            primaryAction: () => screen.model.createEntry()
            body: Component {
                Section {
                    objectName: "waitlistSection"
                    blurred: true
                    padding: 8
                    Column {
                        width: parent.width
                        spacing: 0
                        TableHeader {
                            objectName: "waitlistHeader"
                            width: parent.width
                            columns: [
                                { title: "Patient", weight: 2 },
                                { title: "Verfügbarkeit", weight: 2 },
                                { title: "Status", weight: 1 },
                                { title: "", width: 40 },
                                { title: "", width: 40 }
                            ]
                        }
                        Repeater {
                            model: screen.rows
                            delegate: Column {
                                id: row
                                required property var modelData
                                required property int index
                                objectName: "waitlistRow" + index
                                width: parent.width
                                TableRowDivider {
                                    visible: row.index > 0
                                    width: parent.width
                                }
                                TableBodyRow {
                                    width: parent.width
                                    textColor: ThemeHelpers.onPrimary
                                    tapAction: () => screen.model.book(row.modelData.entryId)
                                    cells: [
                                        { weight: 2, child: patientCell },
                                        { text: row.modelData.availability, weight: 2 },
                                        { weight: 1, child: statusCell },
                                        { width: 40, editAction: true, onAction: () => screen.model.editEntry(row.modelData.entryId) },
                                        { width: 40, deleteAction: true, onAction: () => screen.model.askDelete(row.modelData.entryId) }
                                    ]
                                    Component {
                                        id: patientCell
                                        Row {
                                            spacing: 8
                                            DotBadge {
                                                objectName: "matchedDot"
                                                visible: row.modelData.matchedDot
                                                fillColor: "#C34A36"
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                            AvatarCircle {
                                                name: row.modelData.initialsName
                                                imagePath: row.modelData.imagePath
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                            TextBodyMedium {
                                                objectName: "patientText"
                                                width: Math.max(0, parent.parent.width - 42 - (row.modelData.matchedDot ? 16 : 0))
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: row.modelData.patient
                                                color: ThemeHelpers.onPrimary
                                            }
                                        }
                                    }
                                    Component {
                                        id: statusCell
                                        StatusPill {
                                            objectName: "statusPill"
                                            label: row.modelData.statusLabel
                                            color: row.modelData.statusColor
                                            tooltip: row.modelData.statusTooltip
                                        }
                                    }
                                }
                            }
                        }
                        TextEmptyList {
                            objectName: "waitlistEmpty"
                            visible: screen.rows.length === 0
                            width: parent.width
                            message: "Noch keine Warteeinträge."
                            icon: Icons.Schedule
                            color: ThemeHelpers.onPrimary
                        }
                    }
                }
            }
        }
    }
}
