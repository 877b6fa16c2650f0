import QtQuick
import Halvex

// The selection e-mail page over the whole window, with the dialog layer for its dialogs.
Rectangle {
    color: ThemeHelpers.canvasColor
    SelectionEmailScreen {
        objectName: "shotScreen"
        anchors.fill: parent
        model: null
    }
    DialogLayer {}
}
