import QtQuick
import Halvex

// The first page of a stored PDF as a small picture covering the box; until it is there (or when it
// cannot be had) the primary colour at 20 % with a PDF icon.
Rectangle {
    id: root
    objectName: "pdfThumbnail"
    property string url: ""
    readonly property bool hasPicture: loader.hasImage

    implicitWidth: 120
    implicitHeight: 160
    color: hasPicture ? "white" : ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.2)
    clip: true

    PdfThumbnailLoader {
        id: loader
        url: root.url
    }
    Icon {
        objectName: "pdfThumbnailIcon"
        visible: !root.hasPicture
        anchors.centerIn: parent
        codePoint: 0xE415
        size: 48
        color: ThemeHelpers.onPrimary
    }
    PdfImageItem {
        visible: root.hasPicture
        anchors.fill: parent
        cover: true
        image: loader.image
    }
}
