import QtQuick
import Halvex

// The media viewer over the whole window, with the dialog layer for its dialogs.
Rectangle {
    id: page
    color: "black"
    readonly property alias screen: screen
    PatientImageViewerScreen {
        id: screen
        anchors.fill: parent
    }
    DialogLayer {}
}
