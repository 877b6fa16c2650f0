import QtQuick
import Halvex

// "Kennfarbe": the therapist's colour as a swatch with its name and colour text. With changeAction the
// swatch and the button "Ändern" open the picker; without it neither reacts.
Section {
    id: root
    // {index, name, colorText, color, firstName}
    property var entry: ({})
    property var changeAction: null
    readonly property bool changeable: typeof changeAction === "function"

    title: "Kennfarbe"
    subtitle: "In Kalender & Patientenliste"
    icon: 0xE40A
    padding: 16

    Item {
        width: parent.width
        height: Math.max(56, texts.height, change.visible ? change.height : 0)
        Rectangle {
            id: swatch
            objectName: "colorSwatch"
            width: 56
            height: 56
            radius: 16
            anchors.verticalCenter: parent.verticalCenter
            color: root.entry.color || "transparent"
            MouseArea {
                anchors.fill: parent
                enabled: root.changeable
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.changeAction()
            }
        }
        Column {
            id: texts
            x: 56 + 12
            width: Math.max(0, parent.width - x - (change.visible ? change.width + 8 : 0))
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            TextTitleMedium {
                objectName: "colorName"
                width: parent.width
                text: root.entry.name || ""
                color: ThemeHelpers.onPrimary
            }
            TextBodySmall {
                objectName: "colorLine"
                width: parent.width
                maxLines: 2
                opacity: 0.7
                color: ThemeHelpers.onPrimary
                text: (root.entry.colorText || "") + " · kennzeichnet " + (root.entry.firstName || "") + " in allen Ansichten"
            }
        }
        ButtonOutlined {
            id: change
            objectName: "colorChange"
            visible: root.changeable
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            label: "Ändern"
            icon: 0xE243
            pressAction: root.changeable ? (() => root.changeAction()) : null
        }
    }
}
