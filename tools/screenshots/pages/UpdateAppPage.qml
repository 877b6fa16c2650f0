import QtQuick
import Halvex

// The update application of the start-up: the caption bar over the update screen.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property alias screen: screen
    ForceUpdateScreen {
        id: screen
        anchors.fill: parent
        message: "Version 1.2 bringt die neue Abrechnung für Kassenrezepte. Bitte aktualisiere halvex, bevor du weiterarbeitest."
        downloadsUrl: ""
    }
    WindowCaptionBar {
        id: caption
        anchors { right: parent.right; top: parent.top }
    }
}
