import QtQuick
import Halvex

// The PIN prompt of one person over the lock screen: a light backdrop (a tap on it closes the prompt)
// and the entry card in its centre.
Item {
    id: root
    objectName: "lockPinPrompt"
    required property AppLockOverlayModel model

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.18)
        MouseArea {
            anchors.fill: parent
            onClicked: root.model.closePrompt()
        }
    }
    Item {
        anchors.fill: parent
        anchors.margins: 24
        PinEntryDialog {
            id: entry
            objectName: "lockPinEntry"
            anchors.centerIn: parent
            width: Math.min(520, parent.width)
            height: parent.height
            windowWidth: width + 80
            title: root.model.promptTitle
            message: root.model.promptSubtitle
            errorText: root.model.promptError
            pinLength: root.model.promptPinLength
            legacyLength: root.model.promptLegacyLength
            legacySubmitAction: root.model.promptLegacyLength > 0 ? function(pin) { root.model.submitLegacyPin(pin) } : null
            backgroundColor: root.model.promptHasColors ? root.model.promptBackground : ThemeHelpers.primaryColor
            buttonColor: root.model.promptHasColors ? root.model.promptButton : ThemeHelpers.secondaryColor
            showCancel: true
            cancelAction: function() { root.model.closePrompt() }
            submitAction: function(pin) { root.model.submitPin(pin) }
        }
    }
}
