import QtQuick
import Halvex

// The anamnesis form editor over the whole window.
Rectangle {
    color: ThemeHelpers.canvasColor
    AnamnesisFormEditorScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
