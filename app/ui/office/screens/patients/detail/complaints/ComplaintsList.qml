import QtQuick
import Halvex

// The cards of one tab of the complaints page, 16 px apart with room below the last; the empty-list
// text without any.
Item {
    id: root
    property var cards: []
    property string emptyText: ""
    property var toggleAction: null
    property var deleteAction: null

    TextEmptyListOnPrimary {
        objectName: "complaintsEmpty"
        visible: root.cards.length === 0
        anchors.centerIn: parent
        message: root.emptyText
    }
    Flickable {
        objectName: "complaintsScroll"
        visible: root.cards.length > 0
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 16 + 96
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
            Repeater {
                model: root.cards
                ComplaintCard {
                    width: column.width
                    card: modelData
                    toggleAction: () => { if (root.toggleAction) root.toggleAction(modelData.id) }
                    deleteAction: () => { if (root.deleteAction) root.deleteAction(modelData.id) }
                }
            }
        }
    }
}
