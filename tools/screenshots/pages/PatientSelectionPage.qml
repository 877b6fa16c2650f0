import QtQuick
import Halvex

// The patient picker: the whole window, or with `narrow` a 560 wide column in the middle.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property bool narrow: false
    readonly property alias screen: screen
    PatientSelectionScreen {
        id: screen
        width: page.narrow ? 560 : page.width
        height: page.height
        screenWidth: width
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
