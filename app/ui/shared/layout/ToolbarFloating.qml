import QtQuick
import Halvex

// A floating row of views: side margins 128 above a screen width of 800, 64 above 500, else 16, in a
// translucent bar (primary darkened, alpha 230, blur 4, radius 44, padding 8).
Item {
    id: root
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property real sideMargin: screenWidth > 800 ? 128 : (screenWidth > 500 ? 64 : 16)
    default property alias content: bar.content
    readonly property real rowWidth: bar.contentItem.width

    width: parent ? parent.width : implicitWidth
    implicitHeight: bar.height

    BarBlurred {
        id: bar
        objectName: "floatingBar"
        x: root.sideMargin
        width: Math.max(0, root.width - 2 * root.sideMargin)
        color: ThemeHelpers.primaryColor
        darken: true
        alpha: 230
        blurRadius: 4
        cornerRadius: 44
        padding: 8
    }
}
