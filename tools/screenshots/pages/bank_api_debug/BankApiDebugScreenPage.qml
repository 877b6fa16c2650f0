import QtQuick
import Halvex

// The bank test page over the whole window.
Rectangle {
    color: ThemeHelpers.canvasColor
    BankApiDebugScreen {
        anchors.fill: parent
    }
}
