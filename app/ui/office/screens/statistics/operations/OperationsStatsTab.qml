import QtQuick
import Halvex

// "Praxisbetrieb": the tab's own time range, the waitlist, new-patient and prescription cards, the
// utilisation per therapist beside the prescription use, the appointment outcomes beside the new
// patients per month, and the busy hours of the week. From 900 wide the sections stand in pairs.
Flickable {
    id: root
    objectName: "operationsStatsTab"
    property StatisticsViewModel viewModel: null
    property int revision: 0

    readonly property real available: width - 32
    readonly property bool wide: available >= 900
    readonly property real halfWidth: wide ? (available - 16) / 2 : available
    readonly property bool isAdmin: revision >= 0 && viewModel ? viewModel.canSeeFinanceStatistics : false
    readonly property string chartError: revision >= 0 && viewModel ? viewModel.customChartError : ""
    readonly property bool hasChart: revision >= 0 && viewModel ? viewModel.hasCustomChart : false
    readonly property var kpis: revision >= 0 && viewModel ? viewModel.operationsKpis() : []
    readonly property var statusPie: revision >= 0 && viewModel ? viewModel.appointmentStatusPie() : ({ empty: true })
    readonly property var prescriptionPie: revision >= 0 && viewModel ? viewModel.prescriptionPie() : ({ empty: true })
    readonly property var newPatients: revision >= 0 && viewModel ? viewModel.newPatientsChart() : ({ empty: true })
    readonly property var peakHours: revision >= 0 && viewModel ? viewModel.peakHours() : ({ empty: true })

    contentHeight: column.height + 32
    clip: true

    Column {
        id: column
        x: 16
        y: 16
        width: root.available
        spacing: 16

        Section {
            id: rangeBar
            objectName: "operationsTimeRangeBar"
            width: parent.width
            padding: 16
            readonly property real inner: root.available - 32
            readonly property bool sideBySide: inner >= 700
            Item {
                width: parent.width
                height: implicitHeight
                implicitHeight: !root.isAdmin ? rangeDropDown.implicitHeight
                                : rangeBar.sideBySide ? Math.max(rangeDropDown.implicitHeight, promptRow.implicitHeight)
                                : rangeDropDown.implicitHeight + 8 + promptRow.implicitHeight
            EditableDropDown {
                id: rangeDropDown
                objectName: "operationsTimeRangeDropDown"
                width: root.isAdmin ? (rangeBar.sideBySide ? 320 : parent.width)
                                    : (rangeBar.inner >= 500 ? 320 : parent.width)
                icon: 0xE916
                placeholder: "Zeitraum"
                items: root.viewModel ? root.viewModel.timeRangeItems() : []
                itemLabel: item => item ? item.label : ""
                value: root.revision >= 0 && root.viewModel ? items[root.viewModel.operationsTimeRangeIndex] : null
                changedAction: item => root.viewModel.selectOperationsTimeRangeIndex(item.value)
            }
            CustomChartPromptRow {
                id: promptRow
                visible: root.isAdmin
                readonly property bool side: rangeBar.sideBySide
                x: side ? rangeDropDown.width + 16 : 0
                y: side ? 0 : rangeDropDown.implicitHeight + 8
                width: side ? parent.width - rangeDropDown.width - 16 : parent.width
                viewModel: root.viewModel
                revision: root.revision
            }
            }
        }

        Section {
            objectName: "customChartErrorCard"
            visible: root.isAdmin && root.chartError.length > 0
            width: parent.width
            padding: 16
            Row {
                spacing: 12
                width: parent.width
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: 0xE88E
                    size: 22
                    color: ThemeHelpers.onPrimary
                }
                TextBodyMedium {
                    objectName: "customChartErrorText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 34
                    text: root.chartError
                    color: ThemeHelpers.onPrimary
                }
            }
        }

        CustomChartSection {
            visible: root.isAdmin && root.hasChart
            width: parent.width
            viewModel: root.viewModel
            revision: root.revision
        }

        Flow {
            width: parent.width
            spacing: 16
            Repeater {
                model: root.kpis
                StatisticsKpiCard {
                    required property var modelData
                    width: root.wide ? (root.available - 48) / 4 : (root.available - 16) / 2
                    kpiIcon: modelData.icon
                    label: modelData.label
                    value: modelData.value
                    caption: modelData.caption
                }
            }
        }

        Flow {
            objectName: "operationsRowTherapists"
            width: parent.width
            spacing: 16
            readonly property real rowHeight: root.wide ? Math.max(therapists.implicitHeight, prescriptions.implicitHeight) : 0
            StatisticsTherapistUtilization {
                id: therapists
                width: root.halfWidth
                height: parent.rowHeight > 0 ? parent.rowHeight : implicitHeight
                viewModel: root.viewModel
                revision: root.revision
            }
            Section {
                id: prescriptions
                objectName: "prescriptionUseSection"
                width: root.halfWidth
                height: parent.rowHeight > 0 ? parent.rowHeight : implicitHeight
                padding: 16
                title: "Rezept-Ausschöpfung"
                subtitle: "Beendete Rezepte mit Terminen"
                icon: 0xE873
                Column {
                    width: parent.width
                    spacing: 8
                    StatisticsNoData {
                        visible: root.prescriptionPie.empty
                        height: 220
                    }
                    PieWithLegend {
                        visible: !root.prescriptionPie.empty
                        width: parent.width
                        pieSections: root.prescriptionPie.sections || []
                        legendRows: root.prescriptionPie.legend || []
                        pieSize: 220
                        centerRadius: 52
                        legendBelow: root.halfWidth - 32 < 400
                    }
                    TextBodySmall {
                        objectName: "prescriptionWithoutAppointments"
                        visible: text.length > 0
                        opacity: 0.6
                        text: root.prescriptionPie.withoutLine || ""
                        color: ThemeHelpers.onPrimary
                    }
                }
            }
        }

        Flow {
            objectName: "operationsRowStatus"
            width: parent.width
            spacing: 16
            readonly property real rowHeight: root.wide ? Math.max(status.implicitHeight, newPatientsSection.implicitHeight) : 0
            Section {
                id: status
                objectName: "appointmentStatusSection"
                width: root.halfWidth
                height: parent.rowHeight > 0 ? parent.rowHeight : implicitHeight
                padding: 16
                title: "Termin-Status"
                subtitle: "Ohne künftige Termine"
                icon: 0xE614
                Column {
                    width: parent.width
                    StatisticsNoData {
                        visible: root.statusPie.empty
                        height: 280
                    }
                    PieWithLegend {
                        visible: !root.statusPie.empty
                        width: parent.width
                        pieSections: root.statusPie.sections || []
                        legendRows: root.statusPie.legend || []
                        pieSize: 240
                        centerRadius: 56
                        legendBelow: root.halfWidth - 32 < 420
                    }
                }
            }
            Section {
                id: newPatientsSection
                objectName: "newPatientsSection"
                width: root.halfWidth
                height: parent.rowHeight > 0 ? parent.rowHeight : implicitHeight
                padding: 16
                title: "Neupatienten pro Monat"
                subtitle: "Erster Termin, letzte 12 Monate"
                icon: 0xE7FE
                Column {
                    width: parent.width
                    StatisticsNoData {
                        visible: root.newPatients.empty
                        height: 280
                    }
                    StatisticsNewPatientsChart {
                        visible: !root.newPatients.empty
                        width: parent.width
                        height: 280
                        chart: root.newPatients
                        viewModel: root.viewModel
                    }
                }
            }
        }

        Section {
            objectName: "peakHoursSection"
            width: parent.width
            padding: 16
            title: "Stoßzeiten"
            subtitle: "Belegte Stunden nach Wochentag"
            icon: 0xE8B5
            Column {
                width: parent.width
                StatisticsNoData {
                    visible: root.peakHours.empty
                    height: 280
                }
                PeakHoursHeatmap {
                    visible: !root.peakHours.empty
                    width: parent.width
                    heatmap: root.peakHours
                }
            }
        }
    }
}
