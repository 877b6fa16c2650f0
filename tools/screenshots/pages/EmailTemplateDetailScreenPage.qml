import QtQuick
import Halvex

// The page over the whole window, with the dialog layer for its dialogs.
Rectangle {
    color: ThemeHelpers.canvasColor
    EmailTemplateDetailScreen {
        objectName: "shotScreen"
        anchors.fill: parent
        model: null
    }
    DialogLayer {}
}
