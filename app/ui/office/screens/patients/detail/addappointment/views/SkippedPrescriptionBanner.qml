import QtQuick
import Halvex

// The note at the top of the planner when it was opened without the prescription step: which
// prescriptions it plans and that their open appointments are preselected. The close button calls
// dismissAction.
Rectangle {
    id: root
    objectName: "skippedPrescriptionBanner"
    property string text: ""
    property var dismissAction: null

    radius: 24
    color: ThemeHelpers.primaryColor
    implicitHeight: Math.max(48, message.implicitHeight + 24)
    height: implicitHeight

    Icon {
        id: info
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        codePoint: 0xE88E
        size: 22
        color: ThemeHelpers.onPrimary
    }
    TextBodyMedium {
        id: message
        objectName: "bannerText"
        anchors.left: info.right
        anchors.leftMargin: 12
        anchors.right: close.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.WordWrap
        color: ThemeHelpers.onPrimary
        text: root.text
    }
    TooltipDefault {
        id: close
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        message: "Hinweis schließen"
        ButtonIcon {
            objectName: "bannerCloseButton"
            icon: 0xE5CD
            color: ThemeHelpers.onPrimary
            pressAction: root.dismissAction
        }
    }
}
