import QtQuick
import Halvex

// The therapists tab over the whole window, or in a portrait frame in its middle.
Rectangle {
    id: page
    property bool portraitFrame: false
    color: ThemeHelpers.canvasColor
    TherapistsScreen {
        anchors.centerIn: parent
        width: page.portraitFrame ? Math.round(page.height * 0.62) : page.width
        height: page.height
    }
    DialogLayer {}
}
