import QtQuick
import Halvex

// The therapist page over the whole window, with the dialog layer for its dialogs.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    TherapistDetailScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
