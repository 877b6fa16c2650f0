import QtQuick
import Halvex

// The portrait card of a therapist: the square picture, the name in at most two lines and the pills of
// missing working time and open absence requests, centred, on the therapist's palette colour.
Section {
    id: root
    // The view model's card values (therapistCardValues).
    property var card: ({})
    objectName: card.tag || "therapist_null"

    color: card.paletteColor || ThemeHelpers.primaryColor
    cornerSize: 1
    padding: 12

    Column {
        width: parent.width
        spacing: 8
        ImageNetwork {
            objectName: "therapistPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(0, Math.min(parent.width, root.height - 24 - nameText.height - pills.height - 16))
            height: width
            radius: 24
            url: root.card.imageUrl || ""
            fallbackIcon: Icons.Person
        }
        TextTitleMedium {
            id: nameText
            objectName: "therapistName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.card.name || ""
            color: root.foreground
            maxLines: 2
        }
        // The pills, each scaled down where the card is narrower.
        Column {
            id: pills
            width: parent.width
            spacing: 4
            Repeater {
                model: [
                    { name: "noAvailabilityPill", shown: root.card.noAvailability === true, label: "Keine Arbeitszeiten", icon: Icons.CalendarCrossed },
                    { name: "absenceRequestPill", shown: (root.card.requestLabel || "") !== "", label: root.card.requestLabel || "", icon: 0xF1BB }
                ]
                Item {
                    required property var modelData
                    visible: modelData.shown
                    width: pills.width
                    height: pill.height * pill.scale
                    StatusPill {
                        id: pill
                        objectName: parent.modelData.name
                        anchors.horizontalCenter: parent.horizontalCenter
                        transformOrigin: Item.Top
                        scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                        label: parent.modelData.label
                        color: "#C34A36"
                        icon: parent.modelData.icon
                    }
                }
            }
        }
    }
}
