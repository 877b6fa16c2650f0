import QtQuick
import Halvex

// The empty state of a figure: "Keine Daten" centred, as wide as the parent.
Item {
    id: root
    objectName: "statisticsNoData"
    width: parent ? parent.width : 0
    implicitHeight: 368

    TextBodyMedium {
        anchors.centerIn: parent
        text: "Keine Daten"
        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.5)
    }
}
