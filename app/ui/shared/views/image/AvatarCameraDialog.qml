import QtQuick
import Halvex

// The camera dialog of an avatar photo: transparent, 16 px from the window edges, a 4:3 box with
// rounded corners holding the camera view. A captured photo closes the dialog with its bytes.
Item {
    id: root
    objectName: "avatarCameraDialog"

    readonly property real boxWidth: Math.max(0, Math.min(width - 32, (height - 32) * 4 / 3))

    Rectangle {
        id: box
        objectName: "cameraBox"
        anchors.centerIn: parent
        width: root.boxWidth
        height: root.boxWidth * 3 / 4
        radius: 16
        color: "#000000"
        clip: true
        // Taps on the box stay in it; outside it they reach the barrier and close the dialog.
        MouseArea { anchors.fill: parent }
        UnifiedCameraView {
            id: camera
            anchors.fill: parent
            anchors.margins: 0
            radius: 16
            capturedAction: (bytes) => DialogHost.closeDialogOf(root, bytes, true)
        }
    }
}
