import QtQuick
import Halvex

// The camera view: the live picture with a shutter button; the captured photo's JPEG bytes go to
// capturedAction. Without a camera a notice instead.
Rectangle {
    id: root
    objectName: "cameraView"
    property var capturedAction: null
    readonly property bool available: preview.available
    color: "#000000"

    CameraPreview {
        id: preview
        objectName: "cameraPreview"
        anchors.fill: parent
        onCaptured: (bytes) => { if (typeof root.capturedAction === "function") root.capturedAction(bytes) }
    }

    Column {
        objectName: "noCamera"
        visible: !preview.available
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: 0xE1A8
            size: 48
            color: "#FFFFFF"
        }
        TextTitleMedium {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Keine Kamera gefunden"
            color: "#FFFFFF"
        }
        TextBodyMedium {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Schließe eine Kamera an oder lade ein vorhandenes Bild hoch."
            color: "#B3FFFFFF"
        }
    }

    Rectangle {
        id: shutter
        objectName: "shutterButton"
        visible: preview.available
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
        width: 64
        height: 64
        radius: 32
        color: "#FFFFFF"
        border.width: 4
        border.color: "#80000000"
        function press() { preview.capture() }
        TapHandler { onTapped: shutter.press() }
    }
}
