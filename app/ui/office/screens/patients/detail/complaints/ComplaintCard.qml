import QtQuick
import Halvex

// One complaint: description, duration, pain level and characters beside its drawing on the body
// figure, and the buttons to delete it and to complete or re-activate it.
Section {
    id: root
    objectName: "complaintCard"
    // {id, title, lines, points, hasDrawing, completed}
    property var card: ({})
    property var toggleAction: null
    property var deleteAction: null
    padding: 16

    Item {
        width: parent.width
        height: Math.max(texts.height, figure.visible ? figure.height : 0)
        Column {
            id: texts
            width: parent.width - (figure.visible ? figure.width + 16 : 0)
            spacing: 6
            TextTitleMedium {
                objectName: "complaintTitle"
                width: parent.width
                text: root.card.title || ""
                color: ThemeHelpers.onPrimary
            }
            Repeater {
                model: root.card.lines || []
                TextBodyMedium {
                    objectName: "complaintLine"
                    width: texts.width
                    text: modelData
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.85)
                }
            }
            Item { width: 1; height: 10 }
            ButtonOutlined {
                objectName: "complaintDelete"
                label: "Löschen"
                icon: Icons.Delete
                pressAction: () => { if (root.deleteAction) root.deleteAction() }
            }
            ButtonSecondary {
                objectName: "complaintToggle"
                label: root.card.completed ? "Wieder aktivieren" : "Abschließen"
                pressAction: () => { if (root.toggleAction) root.toggleAction() }
            }
        }
        BodyLayers {
            id: figure
            objectName: "complaintFigure"
            visible: !!root.card.hasDrawing
            anchors.right: parent.right
            figureHeight: 300
            strokeWidth: 10
            points: root.card.points || []
        }
    }
}
