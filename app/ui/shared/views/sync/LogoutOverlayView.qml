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
        ProgressRing {
            objectName: "logoutProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            strokeWidth: 2.5
            color: ThemeHelpers.onSecondary
        }
    }
}
