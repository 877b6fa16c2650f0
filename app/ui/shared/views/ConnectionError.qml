import QtQuick
import Halvex

// The offline banner: a bar across the whole width in the error colour.
Rectangle {
    objectName: "connectionError"
    implicitHeight: label.implicitHeight + 16
    color: ThemeHelpers.error
    TextTitleMedium {
        id: label
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
        horizontalAlignment: Text.AlignHCenter
        color: ThemeHelpers.onPrimary
        text: "Keine Verbindung: Offlinemodus"
    }
}
