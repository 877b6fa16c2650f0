import QtQuick
import Halvex

// The bottom row of the first tab: the weekly utilisation, looking back over the selected range and
// ahead into the coming weeks, and the patients' catchment map; side by side from 900 wide, else the
// utilisation above the map.
Item {
    id: root
    objectName: "statisticsBottomRow"
    property StatisticsViewModel viewModel: null
    property int revision: 0

    readonly property var chart: revision >= 0 && viewModel ? viewModel.weeklyChart()
                                                            : ({ points: [], top: 100, hasData: false, todayX: null })
    readonly property var catchment: revision >= 0 && viewModel ? viewModel.catchmentMap() : ({ points: [], hasPoints: false })
    // Where the map puts the practice (the default until its postcode was found).
    readonly property var praxisLocation: ({ latitude: catchment.latitude, longitude: catchment.longitude })
    readonly property bool wide: width >= 900
    readonly property real columnWidth: wide ? (width - 16) / 2 : width

    implicitHeight: wide ? Math.max(utilization.height, mapSection.height)
                         : utilization.height + 16 + mapSection.height

    Section {
        id: utilization
        objectName: "weeklyUtilizationSection"
        title: "Auslastung pro Woche"
        subtitle: "Rückblick und Vorschau"
        icon: 0xE6E1
        width: root.columnWidth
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

    CatchmentMapSection {
        id: mapSection
        x: root.wide ? root.columnWidth + 16 : 0
        y: root.wide ? 0 : utilization.height + 16
        width: root.columnWidth
        height: implicitHeight
        map: root.catchment
    }
}
