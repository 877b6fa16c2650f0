import QtQuick
import QtQuick.Controls.Basic
import Halvex

// Covers the whole window while a logout runs and takes every pointer event.
Rectangle {
    objectName: "logoutOverlay"
    anchors.fill: parent
    color: ThemeHelpers.secondaryColor
    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: wheel => wheel.accepted = true }

    Column {
        anchors.centerIn: parent
        spacing: 24
        TextTitleLarge {
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: "Sie werden ausgeloggt"
            color: ThemeHelpers.onSecondary
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            running: true
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24
                Canvas {
                    id: ring
                    anchors.fill: parent
                    property real angle: 0
                    onAngleChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.lineWidth = 2
                        ctx.lineCap = "round"
                        ctx.strokeStyle = ThemeHelpers.onSecondary
                        ctx.beginPath()
                        ctx.arc(12, 12, 11, angle, angle + Math.PI * 1.5)
                        ctx.stroke()
                    }
                    NumberAnimation on angle { from: 0; to: Math.PI * 2; duration: 1000; loops: Animation.Infinite }
                }
            }
        }
    }
}
