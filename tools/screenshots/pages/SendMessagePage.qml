import QtQuick
import Halvex

// The message page to one patient over the dialog layer; the fixture gives its view model.
Item {
    SendMessageScreen {
        objectName: "sendMessageScreen"
        anchors.fill: parent
    }
    DialogLayer {}
}
