import QtQuick
import Halvex

// Covers the application while the signed-in account has no PIN yet: the PIN is set here, twice,
// before the device can be used (and locked). Signing out is the other way out.
Item {
    id: root
    objectName: "lockPinSetup"
    required property AppLockOverlayModel model
    property string error: ""

    Connections {
        target: root.model
        function onPinSetupFinished(ok, error) { root.error = ok ? "" : error }
    }
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.35)
    }
    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            width: Math.min(520, parent.width - 32)
            x: (parent.width - width) / 2
            y: 16
            spacing: 16
            PinEntryDialog {
                objectName: "lockPinSetupEntry"
                width: parent.width
                height: 380
                windowWidth: width + 80
                title: "PIN festlegen"
                message: "Dieses Praxisgerät wird mit einem " + root.model.ownPinLength + "-stelligen PIN gesperrt. Bitte jetzt einen PIN festlegen."
                confirmTitle: "PIN bestätigen"
                confirmMessage: "Gib denselben PIN erneut ein."
                errorText: root.error
                pinLength: root.model.ownPinLength
                showCancel: false
                validator: function(pin) {
                    const weak = PinDialogs.weakPinReason(pin)
                    return weak !== "" ? "PIN zu einfach. " + weak : ""
                }
                onFinished: pin => {
                    root.error = ""
                    root.model.setupOwnPin(pin)
                }
            }
            ButtonOutlined {
                anchors.horizontalCenter: parent.horizontalCenter
                label: "Stattdessen ausloggen"
                icon: 0xE9BA
                pressAction: function() { root.model.signOut() }
            }
        }
    }
}
