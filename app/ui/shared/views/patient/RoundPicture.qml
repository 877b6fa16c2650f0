import QtQuick
import Qt5Compat.GraphicalEffects
import Halvex

// A picture given as an image source (a data address of picture bytes) drawn as a circle, scaled to cover.
Item {
    id: root
    property string source: ""
    required property real size
    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    Image {
        id: picture
        objectName: "roundPictureImage"
        anchors.fill: parent
        source: root.source
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(root.size * 2, root.size * 2)
        visible: false
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: root.size / 2
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: picture
        maskSource: mask
    }
}
