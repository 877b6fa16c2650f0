import QtQuick
import Qt.labs.lottieqt
import Halvex

// The captured image while it is analysed: the image covering the view (mirrored left to right when
// `mirrored`), two analysing animations side by side over it and, top right, the round "Spiegeln"
// button, which only changes what is shown.
Item {
    id: root
    objectName: "captureAnalysingView"
    property string imageUrl: ""
    property bool mirrored: false
    signal mirrorToggled()

    Image {
        id: captured
        objectName: "captureAnalysingImage"
        anchors.fill: parent
        source: root.imageUrl
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        transform: Scale {
            origin.x: captured.width / 2
            xScale: root.mirrored ? -1 : 1
        }
    }

    Row {
        objectName: "captureAnalysingAnimations"
        anchors.centerIn: parent
        readonly property real side: Math.min(root.width / 2, root.height)
        Repeater {
            model: 2
            LottieAnimation {
                width: parent.side
                height: parent.side
                source: "qrc:/assets/animations/analyzing_image2.json"
                loops: LottieAnimation.Infinite
                autoPlay: true
            }
        }
    }

    TooltipDefault {
        anchors { top: parent.top; right: parent.right; margins: 8 }
        message: "Spiegeln"
        Rectangle {
            objectName: "captureMirrorButton"
            implicitWidth: 48
            implicitHeight: 48
            radius: 24
            color: Qt.rgba(0, 0, 0, 0.45)
            function press() { root.mirrorToggled() }
            Icon { anchors.centerIn: parent; codePoint: 0xE3E8; size: 24; color: "#FFFFFF" }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: parent.press()
            }
        }
    }
}
