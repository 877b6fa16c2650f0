import QtQuick
import Halvex

// One step of the questionnaire on the overview: its number in a filled circle, icon, title and
// subtitle. A tap runs the tap action (the same as "Starten").
Rectangle {
    id: root
    property int number: 1
    // {title, subtitle, icon}
    property var item: ({})
    property var tapAction: null

    implicitHeight: 76
    radius: 16
    color: mouse.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.primaryContainer, 0.95)
                               : ThemeHelpers.withAlpha(ThemeHelpers.primaryContainer, 0.85)

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        Rectangle {
            width: 36; height: 36; radius: 18
            color: ThemeHelpers.primaryColor
            anchors.verticalCenter: parent.verticalCenter
            TextTitleMedium {
                objectName: "stepNumber"
                anchors.centerIn: parent
                text: String(root.number)
                color: ThemeHelpers.onPrimary
            }
        }
        Icon {
            codePoint: root.item.icon || 0
            size: 26
            color: ThemeHelpers.onPrimaryContainer
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            width: parent.width - 36 - 26 - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            TextTitleMedium {
                objectName: "stepTitle"
                width: parent.width
                text: root.item.title || ""
                color: ThemeHelpers.onPrimaryContainer
                elide: Text.ElideRight
            }
            TextBodyMedium {
                width: parent.width
                text: root.item.subtitle || ""
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.75)
                wrapMode: Text.WordWrap
            }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (typeof root.tapAction === "function") root.tapAction()
    }
}
