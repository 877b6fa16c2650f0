import QtQuick
import Halvex

// "Fragebogen beendet" with the entry of the questionnaire PIN.
Flickable {
    id: root
    required property AppLockOverlayModel model
    contentWidth: width
    contentHeight: column.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        width: Math.min(520, root.width)
        x: (root.width - width) / 2
        y: Math.max(16, (root.height - implicitHeight) / 2)
        spacing: 0
        TextTitleLarge {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Fragebogen beendet"
            color: ThemeHelpers.onPrimary
        }
        Item { width: 1; height: 8 }
        TextBodyMedium {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Bitte das Gerät wieder dem Praxisteam geben."
            color: Qt.rgba(1, 1, 1, 0.9)
        }
        Item { width: 1; height: 24 }
        PinEntryDialog {
            objectName: "questionnairePinEntry"
            width: parent.width
            height: implicitHeight > 0 ? implicitHeight : 360
            windowWidth: parent.width + 80
            title: "Fragebogen-PIN"
            message: "PIN der Praxis eingeben, um fortzufahren."
            errorText: root.model.questionnaireError
            pinLength: 4
            showCancel: false
            submitAction: function(pin) { root.model.unlockQuestionnaire(pin) }
        }
    }
}
