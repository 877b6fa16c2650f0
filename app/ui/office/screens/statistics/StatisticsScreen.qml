import QtQuick
import Halvex

// "Statistik": the practice's figures on two tabs, or three with the right to the finance figures.
// The first tab shows the filter bar, the complaints and demographics of the selection (or
// "Lade Beschwerden..." until the first appointments arrived) and the utilisation row.
SystemUiOverlayThemed {
    id: screen
    objectName: "statisticsScreen"
    property string routeName: "StatisticsRoute"
    property AppRouter router: null
    property StatisticsViewModel viewModel: StatisticsViewModel {}

    // Counts the view model's notifications; everything read from it reads again on it.
    property int revision: 0
    readonly property var tabList: revision >= 0 && viewModel ? viewModel.tabs() : []
    readonly property var tabKeys: tabList.map(t => t.key)

    showBackgroundImage: false

    Connections {
        target: screen.viewModel
        function onStateChanged() { screen.revision++ }
    }
    Component.onCompleted: if (viewModel) viewModel.attachContext(screen)
    onViewModelChanged: {
        if (viewModel) viewModel.attachContext(screen)
        revision++
    }
    Component.onDestruction: if (viewModel) viewModel.dispose()

    function contentFor(key) { return key === "auslastung" ? complaintsTab : key === "betrieb" ? operationsTab : financeTab }

    TabBarBlurredLayout {
        id: layout
        objectName: "statisticsTabs"
        anchors.fill: parent
        tabs: screen.tabList
        tabViews: screen.tabKeys.map(key => screen.contentFor(key))
        selectionKey: "statistik-tabs-" + screen.tabList.length
        helpScreenKey: "statistik"
        helpTabKeys: screen.tabKeys
        tabBarCornerRadius: 44
    }

    Component {
        id: complaintsTab
        Flickable {
            id: page
            objectName: "statisticsTab_auslastung"
            contentHeight: column.height + 32
            clip: true
            Column {
                id: column
                x: 16
                y: 16
                width: page.width - 32
                spacing: 16
                StatisticsFilterBar {
                    id: filterBar
                    width: parent.width
                    viewModel: screen.viewModel
                    revision: screen.revision
                    openEmail: () => screen.viewModel.openSelectionEmail(filterBar)
                }
                TextBodyLarge {
                    objectName: "complaintsLoading"
                    visible: screen.revision >= 0 && screen.viewModel.showsComplaintsLoading()
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Lade Beschwerden..."
                    color: ThemeHelpers.onPrimary
                }
                StatisticsChartsRow {
                    visible: !(screen.revision >= 0 && screen.viewModel.showsComplaintsLoading())
                    width: parent.width
                    height: implicitHeight
                    viewModel: screen.viewModel
                    revision: screen.revision
                }
                StatisticsBottomRow {
                    width: parent.width
                    height: implicitHeight
                    viewModel: screen.viewModel
                    revision: screen.revision
                }
            }
        }
    }

    // The operations tab over its own time range.
    Component {
        id: operationsTab
        OperationsStatsTab {
            objectName: "statisticsTab_betrieb"
            viewModel: screen.viewModel
            revision: screen.revision
        }
    }

    // The finance tab, only with the right to the finance figures.
    Component {
        id: financeTab
        FinanceStatsTab {
            objectName: "statisticsTab_finanzen"
            viewModel: screen.viewModel
            revision: screen.revision
        }
    }
}
