import QtQuick
import Halvex

// The service-block editor over the whole window, with the dialog layer for its position dialog.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    ServiceBlockEditorScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
