import QtQuick
import Halvex

// The profile page's own minimal frame until the shared page frame is in place: the background
// and a vertical scroll area; content goes into the Flickable.
Rectangle {
    id: frame
    color: ThemeHelpers.canvasColor
    default property alias content: scroller.contentData
    property alias contentHeight: scroller.contentHeight
    readonly property real contentWidth: scroller.width
    Flickable {
        id: scroller
        objectName: "profileScroller"
        anchors.fill: parent
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
    }
}
