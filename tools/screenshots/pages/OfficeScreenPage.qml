import QtQuick
import Halvex

// The practice screen over the whole window, with the dialog layer for its dialogs.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    OfficeScreen {
        anchors.fill: parent
        viewModel: null
    }
    DialogLayer {}
}
