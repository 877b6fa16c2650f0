import QtQuick
import Halvex

// The report page of one appointment over the whole window.
Rectangle {
    color: ThemeHelpers.canvasColor
    ReportScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
