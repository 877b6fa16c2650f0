import QtQuick
import Halvex

// The AI scanner screen over the whole window.
Rectangle {
    color: ThemeHelpers.canvasColor
    AiScannerScreen { anchors.fill: parent }
    DialogLayer {}
}
