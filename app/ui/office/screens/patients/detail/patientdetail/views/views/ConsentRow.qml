import QtQuick
import Halvex

// One consent document of the patient: its label and a pill "Zugestimmt", "Neue Version offen" or
// "Nicht zugestimmt"; an open one is red while the card asks for attention, else teal.
Item {
    id: root
    property string label: ""
    // "signed", "outdated" or "unsigned".
    property string status: "unsigned"
    property color textColor: ThemeHelpers.onPrimary
    property bool onLightBackground: false
    property bool attention: false

    readonly property var look: status === "signed"
        ? { text: "Zugestimmt", color: "#318843", icon: 0xE86C,
            tooltip: "Der Patient hat der aktuellen Version zugestimmt." }
        : status === "outdated"
        ? { text: "Neue Version offen", color: attention ? "#C34A36" : "#008EA8", icon: 0xE863,
            tooltip: "Der Patient hat einer älteren Version zugestimmt — eine neue Zustimmung ist erforderlich." }
        : { text: "Nicht zugestimmt", color: attention ? "#C34A36" : "#008EA8", icon: 0xE000,
            tooltip: "Der Patient hat noch nicht zugestimmt." }

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(text.implicitHeight, pill.height)
    height: implicitHeight

    ThemedText {
        id: text
        objectName: "consentLabel"
        width: parent.width - pill.width - 8
        anchors.verticalCenter: parent.verticalCenter
        textStyle: ThemeHelpers.titleMedium
        fontWeight: Font.Normal
        maxLines: 1
        text: root.label
        color: root.textColor
    }
    StatusPill {
        id: pill
        objectName: "consentPill"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: root.look.text
        color: root.look.color
        icon: root.look.icon
        tooltip: root.look.tooltip
        onLightBackground: root.onLightBackground
    }
}
