import QtQuick
import Halvex

// "Farbe auswählen": the palette without Petrol and Teal as swatches, the choice in the footer.
// "Übernehmen" hands the chosen palette index to chosenAction (nothing without a choice) and closes; a
// current colour of Petrol or Teal stays chosen without a swatch, a colour outside the palette leaves
// nothing chosen.
DialogAlertContent {
    id: root
    objectName: "colorPickerDialog"
    property color currentColor: "transparent"
    property string therapistName: ""
    property var chosenAction: null
    property int selectedIndex: TherapistPalette.indexOf(currentColor)
    readonly property var selected: selectedIndex >= 0 ? TherapistPalette.entry(selectedIndex) : null

    title: "Farbe auswählen"
    cancelLabel: "Abbrechen"
    confirmLabel: "Übernehmen"
    confirmIcon: 0xE668
    confirmAction: () => {
        if (root.selectedIndex >= 0 && typeof root.chosenAction === "function") root.chosenAction(root.selectedIndex)
    }

    content: Column {
        spacing: 16
        TextBodyMedium {
            objectName: "colorPickerText"
            width: parent.width
            opacity: 0.7
            color: ThemeHelpers.onPrimary
            text: root.therapistName !== ""
                  ? "Diese Farbe kennzeichnet " + root.therapistName + " in Kalender, Terminen und Patientenliste."
                  : "Diese Farbe kennzeichnet den Therapeuten in Kalender, Terminen und Patientenliste."
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: TherapistPalette.pickerIndexes()
                delegate: Rectangle {
                    id: swatch
                    required property int modelData
                    readonly property var entry: TherapistPalette.entry(modelData)
                    readonly property bool chosen: root.selectedIndex === modelData
                    objectName: "swatch_" + modelData
                    width: 76
                    height: 68
                    radius: 16
                    color: entry.color
                    border.width: chosen ? 3 : 1
                    border.color: chosen ? ThemeHelpers.onPrimary : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.2)
                    TextBodySmall {
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 6
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        text: swatch.entry.name
                        color: "white"
                        fontWeight: 600
                        maxLines: 1
                    }
                    Rectangle {
                        visible: swatch.chosen
                        width: 20
                        height: 20
                        radius: 10
                        x: parent.width - width - 4
                        y: 4
                        color: ThemeHelpers.onPrimary
                        Icon {
                            anchors.centerIn: parent
                            codePoint: 0xE668
                            size: 14
                            color: swatch.color
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.selectedIndex = swatch.modelData
                    }
                }
            }
        }
        Rectangle {
            objectName: "colorPickerFooter"
            width: parent.width
            height: footer.height + 24
            radius: 16
            color: "transparent"
            border.width: 1
            border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.2)
            Row {
                id: footer
                x: 12
                y: 12
                spacing: 8
                Rectangle {
                    width: 20
                    height: 20
                    radius: 6
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.selected !== null
                    color: root.selected ? root.selected.color : "transparent"
                }
                TextBodyMedium {
                    objectName: "colorPickerChoice"
                    anchors.verticalCenter: parent.verticalCenter
                    color: ThemeHelpers.onPrimary
                    text: root.selected ? "Ausgewählt: " + root.selected.name : "Keine Farbe ausgewählt"
                }
                TextBodyMedium {
                    objectName: "colorPickerChoiceText"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.selected !== null
                    opacity: 0.7
                    color: ThemeHelpers.onPrimary
                    text: root.selected ? root.selected.colorText : ""
                }
            }
        }
    }
}
