import QtQuick
import Halvex

// The form of a new complaint over the whole window.
Rectangle {
    color: ThemeHelpers.canvasColor
    CreateComplaintScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
