import QtQuick
import Halvex

// The end of the questionnaire: thanks, the request to hand the device back, and "Gerät entsperren",
// which locks the device (onto the questionnaire lock) and closes the page. The back key stays here.
FocusScope {
    id: screen
    objectName: "patientQuestionnaireCompleteScreen"
    property string routeName: "PatientQuestionnaireCompleteRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    readonly property bool questionnairePage: true
    property QuestionnaireCompleteModel model: QuestionnaireCompleteModel {}

    focus: true
    Component.onCompleted: forceActiveFocus()
    Component.onDestruction: if (model) model.dispose()
    Keys.onPressed: event => { if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) event.accepted = true }

    Connections {
        target: screen.model
        function onCloseRequested() {
            if (screen.router && screen.router.canPop) screen.router.pop()
            else Navigation.popOnce(screen)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: ThemeHelpers.secondaryColor
        MouseArea { anchors.fill: parent }
    }
    Column {
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 48)
        spacing: 24
        Icon {
            objectName: "completeIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: 0xE86C
            size: 80
            color: ThemeHelpers.onSecondary
        }
        TextTitleLarge {
            objectName: "completeTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Fragebogen abgeschlossen"
            color: ThemeHelpers.onSecondary
        }
        TextBodyLarge {
            objectName: "completeText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: screen.model ? screen.model.handBackText : ""
            color: ThemeHelpers.onSecondary
        }
        ButtonOutlined {
            objectName: "unlockButton"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Gerät entsperren"
            icon: Icons.Lock
            pressAction: () => screen.model.unlockDevice()
        }
    }
}
