import QtQuick
import QtQuick.Shapes
import Halvex

// The weekly utilisation: one line through the weeks' percents with the area below it tinted,
// horizontal grid lines, the percent axis on the left, the week starts below at the step the width
// allows (the last always), a tooltip per week and the dashed "Heute" line. New values move the line
// there linearly over 150 ms.
Item {
    id: root
    objectName: "statisticsWeeklyChart"
    property var chart: ({ points: [], top: 100, hasData: false, todayX: null })
    property StatisticsViewModel viewModel: null

    readonly property var points: chart.points || []
    readonly property real axisTop: chart.top || 100
    readonly property real plotLeft: 34
    readonly property real plotWidth: Math.max(0, width - plotLeft - 8)
    readonly property real plotHeight: Math.max(0, height - 22)
    readonly property int labelStep: viewModel ? viewModel.weekLabelStep(points.length, plotWidth) : 1
    readonly property real gridStep: axisTop <= 100 ? 20 : Math.ceil(axisTop / 5 / 10) * 10
    readonly property bool hasToday: chart.todayX !== null && chart.todayX !== undefined
    property int hoveredIndex: -1

    function xOf(i) { return plotLeft + (points.length > 1 ? i / (points.length - 1) * plotWidth : plotWidth / 2) }
    function yOf(v) { return plotHeight - v / axisTop * plotHeight }

    // The values drawn: on the way from `fromValues` to the points' own values while `progress` runs to 1.
    property var fromValues: []
    property real progress: 1
    readonly property var drawnValues: points.map((p, i) => i < fromValues.length ? fromValues[i] + (p.y - fromValues[i]) * progress : p.y)
    property var shownValues: []
    NumberAnimation {
        id: morph
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 150
        easing.type: Easing.Linear
    }
    onPointsChanged: {
        // The first values are drawn at once; later ones start where the line stands, a new week at its
        // neighbour's height.
        const targets = root.shownValues
        const before = targets.map((v, i) => i < root.fromValues.length ? root.fromValues[i] + (v - root.fromValues[i]) * root.progress : v)
        root.shownValues = root.points.map(p => p.y)
        if (before.length === 0) return
        morph.stop()
        root.progress = 0
        root.fromValues = root.points.map((p, i) => before[Math.min(i, before.length - 1)])
        morph.start()
    }
    readonly property var linePath: points.map((p, i) => Qt.point(xOf(p.x), yOf(drawnValues[i])))
    readonly property var areaPath: points.length > 0
        ? [Qt.point(xOf(0), plotHeight)].concat(linePath).concat([Qt.point(xOf(points.length - 1), plotHeight)])
        : []

    Repeater {
        model: Math.floor(root.axisTop / root.gridStep) + 1
        Item {
            readonly property real value: index * root.gridStep
            y: root.yOf(value)
            width: root.width
            Rectangle {
                x: root.plotLeft
                width: root.plotWidth
                height: 1
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.15)
            }
            TextBodySmall {
                objectName: "weeklyAxisLabel"
                width: root.plotLeft - 4
                y: -height / 2
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.NoWrap
                text: Math.round(parent.value) + "%"
                color: ThemeHelpers.onPrimary
            }
        }
    }

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillColor: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12)
            PathPolyline { path: root.areaPath }
        }
        ShapePath {
            objectName: "weeklyLine"
            strokeColor: ThemeHelpers.onPrimary
            strokeWidth: 3
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            capStyle: ShapePath.RoundCap
            PathPolyline { path: root.linePath }
        }
    }

    Item {
        objectName: "todayLine"
        visible: root.hasToday
        x: root.hasToday ? root.xOf(root.chart.todayX) : 0
        width: 1
        height: root.plotHeight
        Shape {
            ShapePath {
                strokeColor: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.55)
                strokeWidth: 1.5
                strokeStyle: ShapePath.DashLine
                dashPattern: [6 / 1.5, 4 / 1.5]
                fillColor: "transparent"
                startX: 0; startY: 0
                PathLine { x: 0; y: root.plotHeight }
            }
        }
        TextBodySmall {
            x: 4
            y: 0
            text: "Heute"
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.8)
        }
    }

    Repeater {
        model: root.points
        TextBodySmall {
            objectName: "weekLabel"
            required property var modelData
            required property int index
            visible: root.viewModel ? root.viewModel.weekLabelVisible(index, root.points.length, root.labelStep) : false
            x: Math.min(root.width - width, Math.max(0, root.xOf(index) - width / 2))
            y: root.plotHeight + 4
            text: modelData.label
            color: ThemeHelpers.onPrimary
        }
    }

    HoverHandler {
        id: hover
        onPointChanged: root.hoveredIndex = root.points.length === 0 || root.plotWidth <= 0 ? -1
            : Math.max(0, Math.min(root.points.length - 1,
                Math.round((point.position.x - root.plotLeft) / root.plotWidth * (root.points.length - 1))))
        onHoveredChanged: if (!hovered) root.hoveredIndex = -1
    }
    Rectangle {
        objectName: "weeklyTooltip"
        readonly property var spot: root.hoveredIndex >= 0 ? root.points[root.hoveredIndex] : null
        visible: spot !== null && spot !== undefined
        z: 2
        width: Math.min(120, tip.implicitWidth + 16)
        height: tip.implicitHeight + 8
        radius: 6
        color: ThemeHelpers.secondaryColor
        // Each reads the spot itself: it turns null before `visible` follows.
        x: spot ? Math.min(root.width - width, Math.max(0, root.xOf(root.hoveredIndex) - width / 2)) : 0
        y: spot ? Math.max(0, root.yOf(spot.y) - height - 8) : 0
        Rectangle {
            width: 8; height: 8; radius: 4
            color: ThemeHelpers.onPrimary
            x: parent.spot ? root.xOf(root.hoveredIndex) - parent.x - 4 : 0
            y: parent.spot ? root.yOf(parent.spot.y) - parent.y - 4 : 0
        }
        TextBodySmall {
            id: tip
            anchors.centerIn: parent
            width: Math.min(implicitWidth, 104)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: parent.spot ? parent.spot.tooltip : ""
            color: ThemeHelpers.onPrimary
        }
    }
}
