import QtQuick
import Halvex

// The documents page of the questionnaire over the whole window, with the dialog layer for its dialogs.
Rectangle {
    color: ThemeHelpers.canvasColor
    PatientDocumentsScreen {
        anchors.fill: parent
        model: null
    }
    DialogLayer {}
}
