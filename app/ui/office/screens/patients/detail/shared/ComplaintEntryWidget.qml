import QtQuick
import QtQuick.Controls.Basic as Basic
import Halvex

// The editor of one complaint: description with suggestions, duration, pain level, pain characters,
// operated, and the body figure to draw the affected area on (with "Zurücksetzen" while drawn).
// Figure and fields side by side from 900 px width. The owner keeps the entry; every edit goes to
// its callback.
Item {
    id: root
    objectName: "complaintEntryWidget"
    property int number: 0
    property int count: 1
    // {points, hasPoints, duration, painLevel, painCharacters, operated}
    property var entry: ({})
    property TextController descriptionController: null
    property var pointAction: null
    property var resetAction: null
    property var durationAction: null
    property var painLevelAction: null
    property var painCharacterAction: null
    property var operatedAction: null
    property var deleteAction: null
    readonly property bool sideBySide: width >= 900
    readonly property alias drawing: drawing

    readonly property var durations: ["< 1 Woche", "1–4 Wochen", "1–3 Monate", "3–12 Monate", "1–3 Jahre",
                                      "3–5 Jahre", "5–8 Jahre", "> 8 Jahre"]
    readonly property var characters: ["stechend", "ziehend", "brennend", "dumpf", "drückend", "pochend"]

    implicitHeight: sideBySide ? Math.max(fields.height, figure.height) : fields.height + 16 + figure.height

    Column {
        id: fields
        width: root.sideBySide ? root.width - figure.width - 24 : root.width
        spacing: 16
        Item {
            width: parent.width
            height: heading.height
            TextTitleMedium {
                id: heading
                objectName: "complaintEntryHeading"
                text: root.count < 2 ? "Beschwerde" : "Beschwerde " + (root.number + 1)
                color: ThemeHelpers.onPrimary
            }
            ButtonIcon {
                visible: root.deleteAction !== null
                anchors.right: parent.right
                anchors.verticalCenter: heading.verticalCenter
                icon: Icons.Delete
                pressAction: root.deleteAction
            }
        }
        FieldText {
            objectName: "complaintDescription"
            width: parent.width
            label: "Beschreibung"
            hint: "Was tut weh?"
            controller: root.descriptionController
            textColor: ThemeHelpers.onPrimary
            cursorColor: ThemeHelpers.onPrimary
            suggestions: ["Rückenschmerzen", "Nackenschmerzen", "Schulterschmerzen", "Knieschmerzen",
                          "Hüftschmerzen", "Kopfschmerzen"]
        }
        FieldDropDown {
            objectName: "complaintDuration"
            width: parent.width
            label: "Seit wann?"
            items: root.durations
            value: root.entry.duration ? root.entry.duration : null
            onDark: true
            changedAction: v => { if (root.durationAction) root.durationAction(v === null ? "" : v) }
        }
        Column {
            width: parent.width
            spacing: 4
            TextBodyMedium {
                objectName: "complaintPainLevelLabel"
                text: "Schmerzstärke: " + (root.entry.painLevel !== undefined ? root.entry.painLevel : 5) + "/10"
                color: ThemeHelpers.onPrimary
            }
            Basic.Slider {
                id: slider
                objectName: "complaintPainLevel"
                width: parent.width
                from: 0
                to: 10
                stepSize: 1
                snapMode: Basic.Slider.SnapAlways
                value: root.entry.painLevel !== undefined ? root.entry.painLevel : 5
                onMoved: if (root.painLevelAction) root.painLevelAction(value)
                background: Rectangle {
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: slider.availableWidth
                    height: 4
                    radius: 2
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.3)
                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: ThemeHelpers.error
                    }
                }
                handle: Rectangle {
                    x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: 20
                    height: 20
                    radius: 10
                    color: ThemeHelpers.onPrimary
                }
            }
        }
        ChipsRow {
            objectName: "complaintPainCharacter"
            width: parent.width
            label: "Schmerzcharakter"
            options: root.characters
            selected: root.entry.painCharacters || []
            toggleAction: text => { if (root.painCharacterAction) root.painCharacterAction(text) }
        }
        Row {
            spacing: 12
            SwitchDefault {
                objectName: "complaintOperated"
                onDark: true
                value: !!root.entry.operated
                changedAction: v => { if (root.operatedAction) root.operatedAction(v) }
                anchors.verticalCenter: parent.verticalCenter
            }
            TextBodyMedium {
                text: "Operiert"
                color: ThemeHelpers.onPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Column {
        id: figure
        x: root.sideBySide ? root.width - width : (root.width - width) / 2
        y: root.sideBySide ? 0 : fields.height + 16
        spacing: 8
        Item {
            width: drawing.width
            height: drawing.height
            BodyWidget {
                id: drawing
                objectName: "complaintDrawing"
                height: 500
                editable: true
                strokeWidth: 18
                points: root.entry.points || []
                figureColor: ThemeHelpers.onPrimary
                strokeColor: ThemeHelpers.error
                penColor: ThemeHelpers.error
                onPointReported: point => { if (root.pointAction) root.pointAction(point) }
            }
        }
        ButtonOutlined {
            objectName: "complaintDrawingReset"
            visible: !!root.entry.hasPoints
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Zurücksetzen"
            // "refresh"
            icon: 0xE5D5
            pressAction: () => { if (root.resetAction) root.resetAction() }
        }
    }
}
