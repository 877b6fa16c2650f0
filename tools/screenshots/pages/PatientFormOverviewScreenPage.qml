import QtQuick
import Halvex

// A page of the questionnaire over the whole window, with the dialog layer for its dialogs.
Rectangle {
    color: ThemeHelpers.canvasColor
    PatientFormOverviewScreen {
        anchors.fill: parent
        model: null
    }
    DialogLayer {}
}
