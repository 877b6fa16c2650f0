import QtQuick
import Halvex

// The typing indicator of the help chat: three white dots rising one after another.
Item {
    id: root
    objectName: "typingDots"
    Row {
        anchors.centerIn: parent
        spacing: 8
        Repeater {
            model: 3
            Rectangle {
                required property int index
                width: 10
                height: 10
                radius: 5
                color: "white"
                SequentialAnimation on opacity {
                    loops: Animation.Infinite
                    PauseAnimation { duration: index * 150 }
                    NumberAnimation { from: 0.3; to: 1; duration: 300 }
                    NumberAnimation { from: 1; to: 0.3; duration: 300 }
                    PauseAnimation { duration: (2 - index) * 150 }
                }
            }
        }
    }
}
