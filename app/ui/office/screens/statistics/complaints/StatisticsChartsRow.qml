import QtQuick
import QtQuick.Shapes
import Halvex

// Complaints and demographics of the selection: the body map, the age bars and the gender ring.
// From 900 wide side by side (the last two sharing what the body map leaves), narrower one above
// the other with the body map centred.
Item {
    id: root
    objectName: "statisticsChartsRow"
    property StatisticsViewModel viewModel: null
    property int revision: 0

    readonly property bool wide: width >= 900
    readonly property var points: revision >= 0 && viewModel ? viewModel.heatmapPoints() : []
    readonly property var age: revision >= 0 && viewModel ? viewModel.ageChart() : ({ bars: [], maxCount: 0, step: 1, barWidth: 18 })
    readonly property var gender: revision >= 0 && viewModel ? viewModel.genderSections() : []
    readonly property real bodyWidth: 368 / 1100 * 800 + 48
    readonly property real sideWidth: wide ? (width - bodyWidth - 32) / 2 : width

    implicitHeight: wide ? Math.max(body.height, ageSection.height, genderSection.height)
                         : body.height + ageSection.height + genderSection.height + 32

    Section {
        id: body
        objectName: "bodyMapSection"
        title: "Beschwerden"
        subtitle: "Körperregionen"
        icon: 0xE92C
        blurred: false
        width: root.bodyWidth
        x: root.wide ? 0 : (root.width - width) / 2
        leftPadding: 24
        rightPadding: 24
        Column {
            width: parent.width
            spacing: 0
            Item {
                width: parent.width
                height: 368
                StatisticBodySilhouette {
                    anchors.centerIn: parent
                    width: 368 / 1100 * 800
                    height: 368
                    color: ThemeHelpers.onPrimary
                    figure: ":/assets/images/body.png"
                }
                StatisticBodyWidget {
                    objectName: "statisticBodyWidget"
                    anchors.centerIn: parent
                    width: 368 / 1100 * 800
                    height: 368
                    points: root.points
                    strokeColor: ThemeHelpers.withAlpha(ThemeHelpers.error, 0.01)
                    figure: ":/assets/images/body.png"
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 150 - vorne.width
                TextBodySmall { id: vorne; text: "Vorne"; color: ThemeHelpers.onPrimary }
                TextBodySmall { text: "Hinten"; color: ThemeHelpers.onPrimary }
            }
            Item { width: 1; height: 16 }
        }
    }

    Section {
        id: ageSection
        objectName: "ageSection"
        title: "Altersverteilung"
        subtitle: "Patienten nach Alter"
        icon: 0xE7E9
        width: root.sideWidth
        x: root.wide ? body.width + 16 : 0
        y: root.wide ? 0 : body.height + 16
        padding: 16
        Column {
            width: parent.width
            StatisticsNoData {
                visible: root.age.maxCount === 0
                height: 368
            }
            StatisticsAgeChart {
                visible: root.age.maxCount > 0
                width: parent.width
                height: 368
                chart: root.age
                viewModel: root.viewModel
            }
            Item { width: 1; height: 36 }
        }
    }

    Section {
        id: genderSection
        objectName: "genderSection"
        title: "Geschlechtsverteilung"
        subtitle: "Patienten nach Geschlecht"
        icon: 0xE63D
        width: root.sideWidth
        x: root.wide ? body.width + 16 + root.sideWidth + 16 : 0
        y: root.wide ? 0 : body.height + ageSection.height + 32
        padding: 16
        Column {
            width: parent.width
            StatisticsNoData {
                visible: root.gender.length === 0
                height: 368
            }
            Item { visible: root.gender.length > 0; width: 1; height: 36 }
            StatisticsGenderRing {
                visible: root.gender.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: 332
                height: 332
                sections: root.gender
            }
            Item { width: 1; height: 36 }
        }
    }
}
