import QtQuick
import Halvex

// All active complaints of one patient on one body figure: the red figure in the lower card, over it
// the blurred card with the light figure whose strokes let the red one show through. Hovering a stroke
// shows the complaints there, a long press lists them in a dialog, a tap opens the complaints page.
Item {
    id: root
    objectName: "complaintsBodyMap"
    // A patient page's view model whose complaints the map follows.
    property var source: null
    property ComplaintsBodyMapModel model: ComplaintsBodyMapModel { source: root.source }
    property Item tooltip: null
    // The hit complaints of the last long press, for the dialog's content.
    property var dialogEntries: []
    readonly property Item figure: figureBox

    TextEmptyListOnPrimary {
        objectName: "complaintsMapEmpty"
        visible: !root.model.hasActive
        anchors.centerIn: parent
        message: "Noch keine Beschwerden vorhanden."
    }

    Flickable {
        id: scroll
        objectName: "complaintsMapScroll"
        visible: root.model.hasActive
        anchors.fill: parent
        contentWidth: width
        contentHeight: cards.height + 80
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onContentYChanged: root.clearOverlay()

        Item {
            id: cards
            x: 16
            y: 16
            width: scroll.width - 32
            height: lower.height

            Section {
                id: lower
                objectName: "complaintsMapLower"
                width: parent.width
                title: "Beschwerden"
                subtitle: root.model.summary
                Item {
                    width: parent.width
                    height: figureColumn.height
                    Column {
                        id: figureColumn
                        anchors.horizontalCenter: parent.horizontalCenter
                        topPadding: 16
                        bottomPadding: 16
                        spacing: 8
                        BodyWidget {
                            objectName: "complaintsMapBeneath"
                            anchors.horizontalCenter: parent.horizontalCenter
                            height: root.model.figureHeight
                            figureColor: ThemeHelpers.error
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 150
                            TextBodyMedium { text: "Vorne"; color: ThemeHelpers.onPrimary }
                            TextBodyMedium { text: "Hinten"; color: ThemeHelpers.onPrimary }
                        }
                    }
                }
            }
            BodyBackdrop {
                id: beneath
                anchors.fill: lower
            }
            Section {
                id: upper
                objectName: "complaintsMapUpper"
                width: parent.width
                title: "Beschwerden"
                subtitle: root.model.summary
                Item {
                    width: parent.width
                    height: upperColumn.height
                    Column {
                        id: upperColumn
                        anchors.horizontalCenter: parent.horizontalCenter
                        topPadding: 16
                        bottomPadding: 16
                        spacing: 8
                        BodyWidget {
                            id: figureBox
                            objectName: "complaintsMapDrawing"
                            anchors.horizontalCenter: parent.horizontalCenter
                            height: root.model.figureHeight
                            points: root.model.points
                            strokeWidth: 18
                            clearStrokes: true
                            revealColor: ThemeHelpers.error
                            figureColor: ThemeHelpers.onPrimary
                            backdrop: beneath
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 150
                            TextBodyMedium { text: "Vorne"; color: ThemeHelpers.onPrimary }
                            TextBodyMedium { text: "Hinten"; color: ThemeHelpers.onPrimary }
                        }
                    }
                }
            }
        }

        MouseArea {
            id: pointer
            objectName: "complaintsMapPointer"
            width: scroll.contentWidth
            height: scroll.contentHeight
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onPositionChanged: mouse => root.hover(mapToItem(null, mouse.x, mouse.y))
            onExited: root.clearOverlay()
            onClicked: root.tap()
            onPressAndHold: mouse => root.longPress(mapToItem(null, mouse.x, mouse.y))
        }
    }

    Component {
        id: tooltipComponent
        ComplaintTooltipCard {}
    }

    // A position in window coordinates in the figure's own coordinates.
    function figurePosition(scenePoint) {
        if (!figureBox.visible || figureBox.width <= 0) return null
        return figureBox.mapFromItem(null, scenePoint.x, scenePoint.y)
    }
    function hitsAt(scenePoint) {
        const p = figurePosition(scenePoint)
        return p ? model.summariesAt(p.x, p.y) : []
    }
    function clearOverlay() {
        if (tooltip) tooltip.destroy()
        tooltip = null
    }
    function hover(scenePoint) {
        const lines = hitsAt(scenePoint)
        clearOverlay()
        if (lines.length === 0) return
        const layer = Window.contentItem || root
        const at = layer.mapFromItem(null, scenePoint.x + 14, scenePoint.y - 10)
        tooltip = tooltipComponent.createObject(layer, { lines: lines, x: at.x, y: at.y, z: 1000 })
    }
    function longPress(scenePoint) {
        clearOverlay()
        const p = figurePosition(scenePoint)
        const dialog = p ? model.dialogAt(p.x, p.y) : ({})
        if (!dialog.entries || !root.visible) return
        dialogEntries = dialog.entries
        DialogHost.showDialog("DialogAlert", {
            title: dialog.title,
            maximumWidth: 380,
            content: dialogContent,
            confirmLabel: "Alles klar",
            cancelLabel: ""
        })
    }
    function tap() {
        clearOverlay()
        if (root.visible) model.openComplaints(root)
    }
    Component.onDestruction: clearOverlay()

    Component {
        id: dialogContent
        Column {
            objectName: "complaintsMapDialogContent"
            width: parent ? parent.width : 300
            spacing: 16
            Repeater {
                model: root.dialogEntries
                Column {
                    width: parent.width
                    spacing: 4
                    TextTitleSmall {
                        objectName: "complaintsMapDialogTitle"
                        width: parent.width
                        text: modelData.summary
                        color: ThemeHelpers.onPrimary
                    }
                    Repeater {
                        model: modelData.lines
                        TextBodyMedium {
                            width: parent.width
                            text: modelData
                            color: ThemeHelpers.onPrimary
                        }
                    }
                }
            }
        }
    }
}
