import QtQuick
import Halvex

// "Finanzen": the window, the receivables, revenue and payment-time cards, the small-business limit
// (light and marked while its warning holds), revenue per month, the receivables by amount and how long
// payments take. From 900 wide the last two stand side by side.
Flickable {
    id: root
    objectName: "financeStatsTab"
    property StatisticsViewModel viewModel: null
    property int revision: 0

    readonly property real available: width - 32
    readonly property bool wide: available >= 900
    readonly property real halfWidth: wide ? (available - 16) / 2 : available
    readonly property var kpis: revision >= 0 && viewModel ? viewModel.financeKpis() : []
    readonly property var smallBusiness: revision >= 0 && viewModel ? viewModel.smallBusinessSection() : ({})
    readonly property var revenue: revision >= 0 && viewModel ? viewModel.revenueChart() : ({ empty: true })
    readonly property var receivables: revision >= 0 && viewModel ? viewModel.receivablesPie() : ({ empty: true })
    readonly property var durations: revision >= 0 && viewModel ? viewModel.paymentDurationChart() : ({ empty: true })

    contentHeight: column.height + 32
    clip: true

    Column {
        id: column
        x: 16
        y: 16
        width: root.available
        spacing: 16

        Section {
            objectName: "financeTimeRangeBar"
            width: parent.width
            padding: 16
            EditableDropDown {
                objectName: "financeTimeRangeDropDown"
                width: root.available < 500 ? root.available - 32 : 320
                icon: 0xE916
                placeholder: "Zeitraum"
                items: root.viewModel ? root.viewModel.financeTimeRangeItems() : []
                itemLabel: item => item ? item.label : ""
                value: root.revision >= 0 && root.viewModel ? items[root.viewModel.financeTimeRangeIndex] : null
                changedAction: item => root.viewModel.selectFinanceTimeRangeIndex(item.value)
            }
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

        Section {
            id: smallBusinessSection
            objectName: "smallBusinessSection"
            readonly property bool warning: !!root.smallBusiness.warning
            width: parent.width
            padding: 16
            title: "Kleinunternehmerregelung"
            subtitle: root.smallBusiness.subtitle || ""
            icon: 0xE8E5
            darkSurface: !warning
            counter: warning ? 1 : 0
            counterColor: ThemeHelpers.error
            Column {
                width: parent.width
                spacing: 10
                TextBodyMedium {
                    objectName: "smallBusinessFirstLine"
                    width: parent.width
                    text: root.smallBusiness.firstLine || ""
                    color: smallBusinessSection.warning ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
                }
                Rectangle {
                    width: parent.width
                    height: 16
                    radius: 8
                    color: ThemeHelpers.withAlpha(smallBusinessSection.warning ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary, 0.12)
                    Rectangle {
                        objectName: "smallBusinessBar"
                        width: parent.width * (root.smallBusiness.fraction || 0)
                        height: parent.height
                        radius: 8
                        color: root.smallBusiness.barColor || "transparent"
                    }
                }
                TextBodyMedium {
                    objectName: "smallBusinessSecondLine"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: root.smallBusiness.secondLine || ""
                    color: smallBusinessSection.warning ? ThemeHelpers.error : ThemeHelpers.onPrimary
                }
            }
        }

        Section {
            objectName: "revenueSection"
            width: parent.width
            padding: 16
            title: "Umsatz pro Monat"
            subtitle: root.revenue.subtitle || ""
            icon: 0xE6E1
            Item {
                width: parent.width
                height: 280
                TextBodyMedium {
                    objectName: "revenueEmpty"
                    visible: root.revenue.empty
                    anchors.centerIn: parent
                    text: "Noch keine bezahlten Rechnungen."
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
                }
                StatisticsFinanceBarChart {
                    visible: !root.revenue.empty
                    anchors.fill: parent
                    bars: root.revenue.bars || []
                    axisLabels: root.revenue.axisLabels || []
                    axisTop: root.revenue.top || 1
                    axisWidth: 52
                    barWidth: 16
                }
            }
        }

        Flow {
            objectName: "financeRowReceivables"
            width: parent.width
            spacing: 16
            readonly property real rowHeight: root.wide ? Math.max(receivablesSection.implicitHeight, durationSection.implicitHeight) : 0
            Section {
                id: receivablesSection
                objectName: "receivablesSection"
                width: root.halfWidth
                height: parent.rowHeight > 0 ? parent.rowHeight : implicitHeight
                padding: 16
                title: "Forderungen"
                subtitle: "Verteilung nach Betrag"
                icon: 0xE8B0
                Item {
                    width: parent.width
                    height: root.receivables.empty ? 220 : pie.implicitHeight
                    TextBodyMedium {
                        objectName: "receivablesEmpty"
                        visible: root.receivables.empty
                        anchors.centerIn: parent
                        text: "Noch keine Rechnungen."
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
                    }
                    PieWithLegend {
                        id: pie
                        visible: !root.receivables.empty
                        width: parent.width
                        pieSections: root.receivables.sections || []
                        legendRows: root.receivables.legend || []
                        pieSize: 220
                        centerRadius: 48
                        legendBelow: root.halfWidth - 32 < 400
                    }
                }
            }
            Section {
                id: durationSection
                objectName: "paymentDurationSection"
                width: root.halfWidth
                height: parent.rowHeight > 0 ? parent.rowHeight : implicitHeight
                padding: 16
                title: "Zahlungsmoral"
                subtitle: "Tage von Rechnung bis Geldeingang"
                icon: 0xE425
                Column {
                    width: parent.width
                    StatisticsNoData {
                        visible: root.durations.empty
                        height: 280
                    }
                    StatisticsFinanceBarChart {
                        visible: !root.durations.empty
                        width: parent.width
                        height: 280
                        bars: root.durations.bars || []
                        axisLabels: root.durations.axisLabels || []
                        axisTop: root.durations.top || 1
                        axisWidth: 34
                        barWidth: 24
                        tooltipColor: ThemeHelpers.secondaryColor
                    }
                }
            }
        }
    }
}
