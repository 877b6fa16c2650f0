import QtQuick
import Halvex

// The round picture of a sent-mail row, 32 × 32: the single recipient's photo from the practice's
// storage, else (and while it loads or when it fails) a circle with the label: the recipient's initials,
// or the number of recipients of a bulk mail.
Item {
    id: root
    objectName: "patientOrErrorAvatar"
    property string label: ""
    // Only for a single recipient; empty otherwise.
    property string imageUrl: ""
    readonly property bool showsPhoto: imageUrl !== "" && photo.status === PictureView.Ready
    width: 32
    height: 32

    Rectangle {
        objectName: "avatarInitials"
        anchors.fill: parent
        radius: 16
        color: ThemeHelpers.secondaryColor
        visible: !root.showsPhoto
        TextBodySmall {
            anchors.centerIn: parent
            text: root.label
            maxLines: 1
            color: ThemeHelpers.onSecondary
        }
    }
    SupabaseImage {
        id: photo
        objectName: "avatarPhoto"
        anchors.fill: parent
        visible: root.imageUrl !== ""
        url: root.imageUrl
        fit: PictureView.Cover
        radius: 16
    }
}
