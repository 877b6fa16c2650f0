import QtQuick
import Halvex

// A video tile: black until the first frame is there, then that frame covering the tile; always a
// centred play glyph and a small video badge at the bottom right. An address that cannot be played
// leaves the tile black.
Rectangle {
    id: root
    objectName: "videoThumbnail"
    property string url: ""
    readonly property bool hasFrame: frame.hasImage

    color: "black"
    clip: true

    VideoSource {
        id: address
        url: root.url
    }
    VideoFirstFrame {
        id: frame
        source: address.source
    }
    PdfImageItem {
        objectName: "videoFrame"
        anchors.fill: parent
        visible: frame.hasImage
        cover: true
        image: frame.image
    }
    VamorIcon {
        anchors.centerIn: parent
        codePoint: 0xE037
        size: 40
        color: Qt.rgba(1, 1, 1, 0.7)
    }
    Rectangle {
        objectName: "videoBadge"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        width: 22
        height: 20
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.54)
        VamorIcon {
            anchors.centerIn: parent
            codePoint: 0xE04B
            size: 14
            color: "white"
        }
    }
}
