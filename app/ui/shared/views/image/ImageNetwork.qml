import QtQuick
import Halvex

// A rounded picture with a fallback icon on a coloured box when it cannot be shown.
Item {
    id: root
    property string url: ""
    property int fallbackIcon: 0xE7FD
    property real radius: 16
    property color fallbackColor: ThemeHelpers.withAlpha("black", 0.26)

    implicitWidth: 112
    implicitHeight: 112

    SupabaseImage {
        anchors.fill: parent
        url: root.url
        fit: PictureView.Cover
        radius: root.radius
        errorView: Rectangle {
            property string error
            radius: root.radius
            color: root.fallbackColor
            Icon {
                anchors.centerIn: parent
                codePoint: root.fallbackIcon
                size: Math.min(parent.width, parent.height) / 2
                color: ThemeHelpers.onPrimary
            }
        }
    }
}
