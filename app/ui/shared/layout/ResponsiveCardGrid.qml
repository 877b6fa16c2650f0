import QtQuick

// A grid of cards inside a scrolling page: as many columns as fit with cards at most `maxCardWidth`
// wide, 16 between cards, each card 680 high on screens wider than 1200 and 600 otherwise. The cards
// are the components of `cards`, or one `delegate` per row of `model` (sized by cardWidth and
// cardHeight itself).
Item {
    id: root
    property var cards: []
    property var model: null
    property Component delegate: null
    property real maxCardWidth: 440
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property int columns: Math.max(1, Math.ceil(width / (maxCardWidth + 16)))
    readonly property real cardWidth: Math.max(0, (width - 16 * (columns - 1)) / columns)
    readonly property real cardHeight: screenWidth > 1200 ? 680 : 600
    width: parent ? parent.width : implicitWidth
    implicitHeight: grid.height

    Grid {
        id: grid
        columns: root.columns
        spacing: 16
        Repeater {
            model: root.cards
            delegate: Loader {
                required property var modelData
                width: root.cardWidth
                height: root.cardHeight
                sourceComponent: modelData
            }
        }
        Repeater {
            model: root.delegate ? root.model : null
            delegate: root.delegate
        }
    }
}
