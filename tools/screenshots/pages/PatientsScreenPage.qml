import QtQuick
import Halvex

// The patient list: the whole window, or with `portrait` a phone-shaped column in the middle.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property bool portrait: false
    readonly property alias screen: screen
    PatientsScreen {
        id: screen
        width: page.portrait ? Math.round(page.height * 0.56) : page.width
        height: page.height
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
