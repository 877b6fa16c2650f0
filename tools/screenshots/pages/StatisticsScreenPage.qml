import QtQuick
import Halvex

// The statistics screen over the whole window.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    StatisticsScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
