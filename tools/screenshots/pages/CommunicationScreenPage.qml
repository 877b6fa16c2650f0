import QtQuick
import Halvex

// The messages screen over the whole window, with the dialog layer for its dialogs.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    CommunicationScreen {
        anchors.fill: parent
        viewModel: null
    }
    DialogLayer {}
}
