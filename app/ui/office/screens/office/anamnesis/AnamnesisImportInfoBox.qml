import QtQuick
import Halvex

// The questions an import left out because the questionnaire asks them itself, with a button that
// hides the note.
Rectangle {
    id: root
    objectName: "anamnesisImportInfoBox"
    property var skipped: []
    property var dismissAction: null

    implicitHeight: Math.max(note.implicitHeight, 40) + 24
    radius: 16
    color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.08)
    border.width: 1
    border.color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.3)

    Icon {
        id: infoIcon
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        codePoint: 0xE88E
        size: 22
        color: ThemeHelpers.primaryColor
    }
    TextBodySmall {
        id: note
        objectName: "anamnesisImportInfoText"
        anchors { left: infoIcon.right; leftMargin: 10; right: hide.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        wrapMode: Text.WordWrap
        text: "Nicht übernommen, weil der Fragebogen das schon abfragt (Patientendaten und Beschwerden): "
              + root.skipped.join(", ") + "."
        color: ThemeHelpers.onPrimaryContainer
    }
    TooltipDefault {
        id: hide
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        width: 40
        height: 40
        message: "Hinweis ausblenden"
        ButtonIcon {
            objectName: "anamnesisImportInfoHide"
            icon: Icons.Close
            color: ThemeHelpers.onPrimaryContainer
            pressAction: root.dismissAction
        }
    }
}
