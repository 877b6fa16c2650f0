import QtQuick
import Halvex

// The profile tab over the dialog layer; the fixture gives its view model.
Item {
    ProfileScreen {
        objectName: "profileScreen"
        anchors.fill: parent
        viewModel: null
    }
    DialogLayer {}
}
