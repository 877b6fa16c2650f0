import QtQuick
import Halvex

// The video capture: a 4:3 box with rounded corners; this desktop records no video and says so.
Item {
    id: root
    objectName: "videoCameraDialog"
    readonly property real boxWidth: Math.max(0, Math.min(width - 32, (height - 32) * 4 / 3))

    Rectangle {
        anchors.centerIn: parent
        width: root.boxWidth
        height: root.boxWidth * 3 / 4
        radius: 16
        color: "#000000"
        MouseArea { anchors.fill: parent }
        TextBodyLarge {
            objectName: "videoUnsupported"
            anchors.centerIn: parent
            text: "Kamera nicht unterstützt"
            color: "white"
        }
    }
}
