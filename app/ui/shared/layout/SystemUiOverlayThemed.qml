import QtQuick
import Halvex

// The full-screen frame of a page: a box in the background colour (secondary when none), with the
// background picture tinted with the primary colour at half opacity in the bottom-right corner of a
// layer from 48 below the top, and the page over it. The system bars of a phone have no counterpart
// on the desktop; `lightNavigationBarIcons` is kept for the pages that pass it.
Rectangle {
    id: root
    property bool lightNavigationBarIcons: true
    property color backgroundColor: ThemeHelpers.secondaryColor
    property bool showBackgroundImage: false
    property string backgroundImage: "assets/images/background/therapist_male.webp"
    // The tint of the picture.
    property color imageTint: ThemeHelpers.primaryColor
    default property alias content: page.data

    color: backgroundColor

    TintedImage {
        id: framePicture
        objectName: "pageBackgroundImage"
        visible: root.showBackgroundImage
        x: 0
        y: 48
        width: parent.width
        height: Math.max(0, parent.height - 48)
        source: root.showBackgroundImage ? root.backgroundImage : ""
        tint: root.imageTint
        opacity: 0.5
    }
    // The picture blurred for the cards of the page.
    BackdropBlurSource {
        id: pageBackdrop
        anchors.fill: parent
        picture: framePicture
        ground: root.color
    }
    Item {
        id: page
        anchors.fill: parent
        PageBackdrop.source: pageBackdrop
    }
}
