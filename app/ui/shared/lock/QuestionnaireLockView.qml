import QtQuick
import Halvex

// Replaces the tiles in questionnaire mode: the patient hands the device back, and only the
// practice's questionnaire PIN ends the mode.
Item {
    id: root
    objectName: "questionnaireLockView"
    required property AppLockOverlayModel model

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
    }
    QuestionnairePinPanel {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        model: root.model
    }
}
