import QtQuick
import Halvex

// The bottom row of the first tab: the weekly utilisation, looking back over the selected range and
// ahead into the coming weeks.
Item {
    id: root
    objectName: "statisticsBottomRow"
    property StatisticsViewModel viewModel: null
    property int revision: 0

    readonly property var chart: revision >= 0 && viewModel ? viewModel.weeklyChart()
                                                            : ({ points: [], top: 100, hasData: false, todayX: null })
    implicitHeight: utilization.height

    Section {
        id: utilization
        objectName: "weeklyUtilizationSection"
        title: "Auslastung pro Woche"
        subtitle: "Rückblick und Vorschau"
        icon: 0xE6E1
        width: root.width
        padding: 16
        Column {
            width: parent.width
            StatisticsNoData {
                visible: !root.chart.hasData
                height: 368
            }
            StatisticsWeeklyChart {
                visible: root.chart.hasData
                width: parent.width
                height: 368
                chart: root.chart
                viewModel: root.viewModel
            }
            Item { width: 1; height: 36 }
        }
    }
}
