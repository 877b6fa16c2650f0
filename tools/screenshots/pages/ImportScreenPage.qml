import QtQuick
import Halvex

// The import screen under the caption bar, and the offline banner as the shell shows it.
Rectangle {
    color: ThemeHelpers.canvasColor
    ImportModeScreen {
        anchors.fill: parent
    }
    ConnectionError {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
    }
    WindowCaptionBar {
        id: caption
        anchors { right: parent.right; top: parent.top }
    }
}
