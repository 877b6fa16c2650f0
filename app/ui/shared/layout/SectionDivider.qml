import QtQuick
import Halvex

// The divider inside a section: a 16-high box with a faded line inset 16 on each side.
Item {
    property bool onWhiteCard: false
    width: parent ? parent.width : 100
    implicitHeight: 16
    DividerColored {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        fade: true
        inset: 16
        color: parent.onWhiteCard ? ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.2)
                                  : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12)
    }
}
