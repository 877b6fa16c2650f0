import QtQuick
import Halvex

// The chart asked for in words, computed on the device: a pie, or bars with their axis, under the
// chart's title; "Keine Daten" when its values add up to nothing. The cross removes it.
Section {
    id: root
    objectName: "customChartSection"
    property StatisticsViewModel viewModel: null
    property int revision: 0
    readonly property var chart: revision >= 0 && viewModel ? viewModel.customChart() : ({})

    padding: 16
    title: chart.title || ""
    subtitle: "KI-Auswertung — lokal berechnet"
    icon: 0xE65F
    trailing: Component {
        TooltipDefault {
            message: "Chart entfernen"
            width: 32
            height: 32
            ButtonIcon {
                objectName: "customChartRemoveButton"
                icon: 0xE5CD
                color: ThemeHelpers.onPrimary
                pressAction: () => root.viewModel.clearCustomChart()
            }
        }
    }

    Column {
        width: parent.width
        StatisticsNoData {
            visible: !!root.chart.empty
            height: 240
        }
        PieWithLegend {
            objectName: "customChartPie"
            visible: !root.chart.empty && root.chart.chartType === "pie"
            width: parent.width
            pieSections: root.chart.sections || []
            legendRows: root.chart.legend || []
            pieSize: 240
            centerRadius: 56
            legendBelow: width < 420
        }
        Item {
            objectName: "customChartBars"
            visible: !root.chart.empty && root.chart.chartType !== "pie"
            width: parent.width
            height: visible ? 280 : 0
            StatisticsFinanceBarChart {
                id: bars
                anchors.fill: parent
                bars: root.chart.bars || []
                axisLabels: root.chart.axisLabels || []
                axisTop: root.chart.top || 1
                axisWidth: root.chart.axisWidth || 34
                barWidth: root.chart.barWidth || 20
                labelStep: root.chart.labelStep || 1
            }
        }
    }
}
