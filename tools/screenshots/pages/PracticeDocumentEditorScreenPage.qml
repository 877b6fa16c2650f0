import QtQuick
import Halvex

// The editor of a text patients sign over the whole window, with the dialog layer for its dialogs.
Rectangle {
    color: ThemeHelpers.canvasColor
    PracticeDocumentEditorScreen {
        anchors.fill: parent
        model: null
    }
    DialogLayer {}
}
