import QtQuick
import Halvex

// The therapist page over the whole window with its dialogs and the toasts it shows.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    TherapistDetailScreen {
        anchors.fill: parent
    }
    DialogLayer {}
    ToastOverlay {}
}
