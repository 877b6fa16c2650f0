import QtQuick
import Halvex

// The profile page's own minimal frame until the shared page frame is in place: the background
// and a vertical scroll area holding the content.
Flickable {
    id: frame
    contentWidth: width
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    Rectangle {
        parent: frame
        anchors.fill: parent
        z: -1
        color: ThemeHelpers.canvasColor
    }
}
