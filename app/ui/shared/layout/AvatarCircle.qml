import QtQuick
import Halvex

// A 32 × 32 circle in the accent colour with the initials of the name; with a picture address the
// picture covers it once loaded (the initials stay while it loads and when it fails).
Item {
    id: root
    property string name: ""
    property string imagePath: ""
    property color accentColor: ThemeHelpers.primaryColor
    width: 32
    height: 32
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: root.accentColor
        TextBodySmall {
            objectName: "avatarInitials"
            anchors.centerIn: parent
            text: LayoutRules.initials(root.name)
            color: ThemeHelpers.onPrimary
            maxLines: 1
        }
    }
    Loader {
        anchors.fill: parent
        active: root.imagePath !== ""
        sourceComponent: SupabaseImage {
            url: root.imagePath
            radius: 16
            placeholder: Item {}
            errorView: Item {}
        }
    }
}
