import QtQuick
import Halvex

// The treatment editor over the whole window, with the dialog layer for its dialogs.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    AddOrUpdateTreatmentScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
