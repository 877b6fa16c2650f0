import QtQuick
import Halvex

// The capture tabs in a capture dialog's frame, with the dialog layer for the capture dialogs; the
// fixture gives the openers' operations and picks the tab.
Rectangle {
    id: page
    color: ThemeHelpers.secondaryColor
    readonly property alias tabs: tabs
    Rectangle {
        anchors.fill: parent
        anchors.margins: 16
        radius: 32
        color: ThemeHelpers.primaryContainer
        CaptureTabs {
            id: tabs
            objectName: "sampleCaptureTabs"
            anchors.fill: parent
            anchors.margins: 16
            capturedAction: bytes => {}
            showPrivacyNotice: true
            showUploadButton: true
        }
    }
    DialogLayer {}
}
