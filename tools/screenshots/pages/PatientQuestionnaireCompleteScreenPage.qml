import QtQuick
import Halvex

// The questionnaire's completion page over the whole window.
Rectangle {
    color: ThemeHelpers.canvasColor
    PatientQuestionnaireCompleteScreen {
        anchors.fill: parent
    }
}
