import QtQuick
import Halvex

// The round upload button on the camera pane: a picture file is handed over as it is, a PDF as the PNG
// of its first page. One file at a time.
Item {
    id: root
    objectName: "cameraImageUploadButton"
    property var capturedAction: null
    property alias busy: picker.busy
    readonly property alias fileChooser: picker.fileChooser
    implicitWidth: 56
    implicitHeight: 56

    function press() { picker.pick() }
    // The chosen file (a file URL); empty when the user cancelled.
    function handlePicked(url) { picker.handlePicked(url) }

    UploadPicker {
        id: picker
        capturedAction: root.capturedAction
    }

    TooltipDefault {
        anchors.fill: parent
        message: "Bild oder PDF hochladen"
        Rectangle {
            objectName: "cameraUploadButton"
            radius: width / 2
            color: ThemeHelpers.secondaryColor
            opacity: root.busy ? 0.6 : 1
            Icon { anchors.centerIn: parent; codePoint: 0xE2C6; size: 28; color: ThemeHelpers.onSecondary }
            MouseArea {
                anchors.fill: parent
                enabled: !root.busy
                cursorShape: Qt.PointingHandCursor
                onClicked: root.press()
            }
        }
    }
}
