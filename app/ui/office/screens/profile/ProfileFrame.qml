import QtQuick
import Halvex

// The profile page's frame: the themed page frame with its background picture and, over it, a
// vertical scroll area holding the content.
SystemUiOverlayThemed {
    id: frame
    showBackgroundImage: true
    default property alias scrollContent: flick.flickableData
    property alias contentHeight: flick.contentHeight
    readonly property real contentWidth: width

    Flickable {
        id: flick
        objectName: "profileScroll"
        anchors.fill: parent
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
    }
}
