import QtQuick
import QtQuick.Controls.Basic
import QtMultimedia
import Halvex

// The camera view: the live picture of the first camera with a round shutter button; the photo's JPEG
// bytes go to capturedAction. While the camera starts a progress indicator, without a camera or when
// it fails to start the reason, centred.
Rectangle {
    id: root
    objectName: "cameraView"
    property var capturedAction: null
    readonly property bool available: camera.ready
    readonly property alias errorText: camera.errorText
    color: "#000000"

    PlatformCamera {
        id: camera
        objectName: "platformCamera"
        videoOutput: preview
        onCaptured: (bytes) => { if (typeof root.capturedAction === "function") root.capturedAction(bytes) }
    }

    VideoOutput {
        id: preview
        objectName: "cameraPreview"
        anchors.fill: parent
        visible: camera.ready
        fillMode: VideoOutput.PreserveAspectCrop
    }

    TextBodyMedium {
        objectName: "cameraError"
        visible: camera.errorText !== ""
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: camera.errorText
        color: "#FFFFFF"
    }

    BusyIndicator {
        objectName: "cameraStarting"
        visible: camera.errorText === "" && !camera.ready
        running: visible
        anchors.centerIn: parent
        width: 32
        height: 32
    }

    Rectangle {
        id: shutter
        objectName: "shutterButton"
        visible: camera.ready
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 32 }
        width: 56
        height: 56
        radius: 28
        color: ThemeHelpers.primaryColor
        function press() { camera.capture() }
        Icon {
            anchors.centerIn: parent
            codePoint: 0xE412
            size: 28
            color: ThemeHelpers.onPrimary
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: shutter.press()
        }
    }
}
