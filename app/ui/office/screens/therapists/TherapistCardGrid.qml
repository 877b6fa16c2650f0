import QtQuick
import Halvex

// The landscape card of a therapist on its palette colour (grey when inactive): the picture with the
// role icons at its lower right, the name, the status pills, the offer and the working hours of the
// current rotation week.
Section {
    id: root
    // The view model's card values (therapistCardValues).
    property var card: ({})
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property bool narrow: screenWidth < 500
    objectName: card.tag || "therapist_null"

    color: card.gridColor || ThemeHelpers.primaryColor
    cornerSize: 1
    padding: 16

    Column {
        id: column
        width: parent.width
        height: Math.max(0, root.height - root.topPadding - root.bottomPadding)
        spacing: 8

        Item {
            objectName: "therapistPictureArea"
            width: parent.width
            height: Math.max(0, column.height - info.height - column.spacing)
            ImageNetwork {
                objectName: "therapistPicture"
                anchors.fill: parent
                radius: 16
                url: root.card.imageUrl || ""
                fallbackIcon: Icons.Person
            }
            Row {
                objectName: "therapistRoles"
                anchors { right: parent.right; bottom: parent.bottom; rightMargin: 16; bottomMargin: 16 }
                spacing: 12
                Repeater {
                    model: root.card.roles || []
                    TooltipDefault {
                        required property var modelData
                        objectName: "therapistRole"
                        message: modelData.tooltip
                        backgroundColor: root.card.darkColor || ThemeHelpers.primaryColor
                        Icon {
                            codePoint: modelData.icon
                            size: 22
                            color: "white"
                            style: Text.Raised
                            styleColor: "#99000000"
                        }
                    }
                }
            }
        }

        Column {
            id: info
            width: parent.width
            spacing: 8
            TextTitleLarge {
                objectName: "therapistName"
                width: parent.width
                text: root.card.name || ""
                color: root.foreground
                maxLines: 1
            }
            Flow {
                width: parent.width
                spacing: 6
                StatusPill {
                    objectName: "inactivePill"
                    visible: root.card.active === false
                    label: "Inaktiv"
                    color: "#008EA8"
                    tooltip: "Dieser Therapeut ist inaktiv — er erscheint nicht im Kalender und nicht im Therapeuten-Filter."
                }
                StatusPill {
                    objectName: "noAvailabilityPill"
                    visible: root.card.noAvailability === true
                    label: "Keine Arbeitszeiten"
                    color: "#C34A36"
                    icon: Icons.CalendarCrossed
                    tooltip: "Für diesen Therapeuten sind noch keine Arbeitszeiten hinterlegt — ohne sie kann der Terminplaner keine Termine vorschlagen."
                }
                StatusPill {
                    objectName: "absenceRequestPill"
                    visible: (root.card.requestLabel || "") !== ""
                    label: root.card.requestLabel || ""
                    color: "#C34A36"
                    icon: 0xF1BB
                    tooltip: "Der Therapeut hat Abwesenheit beantragt — im Therapeuten-Detail übernehmen oder ablehnen."
                }
            }
            TextTitleSmall {
                objectName: "offerHeading"
                text: root.card.offerHeading || ""
                color: root.foreground
            }
            TextBodyMedium {
                objectName: "offerText"
                width: parent.width
                text: (root.narrow ? root.card.offerTextNarrow : root.card.offerTextWide) || ""
                color: root.foreground
                maxLines: 2
            }
            TextTitleSmall {
                objectName: "hoursHeading"
                text: root.card.hoursHeading || ""
                color: root.foreground
            }
            WorkingHoursList {
                width: parent.width
                lines: root.card.hoursLines || []
                textColor: root.foreground
            }
        }
    }
}
