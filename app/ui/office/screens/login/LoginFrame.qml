import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The page frame of the sign-in screens: a vertical gradient from the secondary to the primary colour,
// one raised card in the primary-container colour in its middle (corner radius 32, padding 24, content
// 320 wide); the page scrolls when the window is too low.
Rectangle {
    id: frame
    default property alias cardContent: card.data
    readonly property alias scroller: flick

    gradient: Gradient {
        GradientStop { position: 0; color: ThemeHelpers.secondaryColor }
        GradientStop { position: 1; color: ThemeHelpers.primaryColor }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, cardBox.height + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Shown whenever the card is taller than the window: the buttons below the fold are scrolled to.
        ScrollBar.vertical: ScrollBar {
            objectName: "loginScrollBar"
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Rectangle {
            id: cardShadow
            anchors.fill: cardBox
            anchors.topMargin: 4
            anchors.bottomMargin: -4
            radius: 32
            color: Qt.rgba(0, 0, 0, 0.18)
        }
        Rectangle {
            id: cardBox
            objectName: "loginCard"
            x: (flick.width - width) / 2
            y: Math.max(24, (flick.height - height) / 2)
            width: 320 + 48
            height: card.implicitHeight + 48
            radius: 32
            color: ThemeHelpers.primaryContainer

            Column {
                id: card
                x: 24
                y: 24
                width: 320
                spacing: 16
            }
        }
    }
}
