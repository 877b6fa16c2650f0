import QtQuick
import Halvex

// A complaint's drawing on the body figure: the figure in the error colour, over it a blurred card
// with the figure in the on-primary colour whose strokes erase it, so the red figure shows through
// exactly where the complaint is drawn.
Item {
    id: root
    property var points: []
    property real strokeWidth: 10
    property real figureHeight: 300
    readonly property alias drawing: drawing

    implicitWidth: drawing.implicitWidth + 16
    implicitHeight: figureHeight + 16

    BodyWidget {
        objectName: "bodyFigureBeneath"
        x: 8
        y: 8
        height: root.figureHeight
        figureColor: ThemeHelpers.error
    }
    BodyBackdrop {
        id: beneath
        anchors.fill: parent
    }
    SurfaceBox {
        anchors.fill: parent
        color: LayoutRules.barColor("#06675F", 150, false)
        blurRadius: 6
        topLeftRadius: 16
        topRightRadius: 16
        bottomLeftRadius: 16
        bottomRightRadius: 16
        borderWidth: 1
        borderColor: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.18)
    }
    BodyWidget {
        id: drawing
        objectName: "bodyDrawing"
        x: 8
        y: 8
        height: root.figureHeight
        points: root.points
        strokeWidth: root.strokeWidth
        clearStrokes: true
        revealColor: ThemeHelpers.error
        figureColor: ThemeHelpers.onPrimary
        backdrop: beneath
    }
}
