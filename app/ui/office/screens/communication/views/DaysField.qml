import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The delay of a mail in days: 120 wide, digits only, suffix "Tage"; Enter or leaving the field submits.
Rectangle {
    id: root
    property string field: ""
    property MailAutomationModel model: null
    readonly property TextController controller: model ? (field === "review" ? model.reviewDays : model.recallDays) : null
    readonly property alias input: input
    width: 120
    height: 40
    radius: 20
    color: ThemeHelpers.primaryContainer

    function submit() { if (model && controller) model.submitDays(field, input.text) }

    TextField {
        id: input
        objectName: "daysInput"
        x: 12
        width: parent.width - suffix.width - 28
        anchors.verticalCenter: parent.verticalCenter
        background: null
        padding: 0
        text: root.controller ? root.controller.text : ""
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        inputMethodHints: Qt.ImhDigitsOnly
        color: ThemeHelpers.onPrimaryContainer
        font: ThemeHelpers.styledFont(ThemeHelpers.bodyMedium)
        onAccepted: { root.submit(); focus = false }
        onActiveFocusChanged: if (!activeFocus) root.submit()
    }
    TextBodyMedium {
        id: suffix
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: "Tage"
        color: ThemeHelpers.onPrimaryContainer
    }
}
