import QtQuick
import QtQuick.Controls.Basic

ApplicationWindow {
    id: root
    title: "halvex"
    width: 1280
    height: 720
    x: 10
    y: 10
    visible: true

    Label {
        anchors.centerIn: parent
        text: startupStatus
        font.pixelSize: 16
    }
}
