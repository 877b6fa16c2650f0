import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The avatar dialog of a user: the picture in a 220 px circle (the initials without one or while it
// loads or fails) and the actions. "Löschen" only with a picture. The camera action is the caller's
// (it opens the avatar camera and hands the photo to its own action).
AvatarActionDialog {
    id: root
    property string pictureUrl: ""
    property string initials: ""

    hasPicture: pictureUrl !== ""

    Component {
        id: initialsView
        Rectangle {
            property string error
            width: 220
            height: 220
            radius: 110
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.15)
            TextTitleLarge {
                objectName: "avatarInitials"
                anchors.centerIn: parent
                text: root.initials
                color: ThemeHelpers.onPrimary
            }
        }
    }

    avatar: Item {
        width: 220
        height: 220
        Loader {
            anchors.fill: parent
            active: !root.hasPicture
            sourceComponent: initialsView
        }
        SupabaseImage {
            anchors.fill: parent
            visible: root.hasPicture
            url: root.hasPicture ? root.pictureUrl : ""
            radius: 110
            placeholder: initialsView
            errorView: initialsView
        }
    }
}
