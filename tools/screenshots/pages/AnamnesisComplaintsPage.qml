import QtQuick
import Halvex

// The complaints sample of the form editor on the practice background.
Rectangle {
    color: ThemeHelpers.canvasColor
    Image {
        anchors.fill: parent
        source: "qrc:/assets/images/background/office.webp"
        fillMode: Image.PreserveAspectCrop
    }
    Flickable {
        anchors.fill: parent
        anchors.margins: 24
        contentHeight: sample.height
        clip: true
        AnamnesisComplaintsPreview {
            id: sample
            objectName: "complaintsSample"
            width: parent.width
        }
    }
    DialogLayer {}
}
