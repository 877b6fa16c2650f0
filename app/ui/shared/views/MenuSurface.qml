import QtQuick
import Qt5Compat.GraphicalEffects
import Halvex

// The raised surface of a pop-up menu: a rounded card with a hairline border and a shadow below it,
// so that it stands out also from a page of its own colour.
Item {
    id: root
    property color color: ThemeHelpers.secondaryColor
    property real radius: 24
    readonly property alias card: card

    // The shadow where shader effects are not drawn (the software renderer).
    Rectangle {
        objectName: "menuShadow"
        visible: !card.layer.enabled
        y: 4
        width: card.width
        height: card.height
        radius: card.radius
        color: Qt.rgba(0, 0, 0, 0.25)
    }
    Rectangle {
        id: card
        objectName: "menuCard"
        anchors.fill: parent
        radius: root.radius
        color: root.color
        border.width: 1
        border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.18)
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: DropShadow {
            verticalOffset: 4
            radius: 12
            samples: 25
            color: Qt.rgba(0, 0, 0, 0.3)
        }
    }
}
