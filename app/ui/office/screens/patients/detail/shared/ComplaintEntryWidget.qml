import QtQuick
import QtQuick.Controls.Basic as Basic
import Halvex

// The editor of one complaint: a numbered header (with delete when deleteAction is given), the body
// figure to mark the affected area on (with "Zurücksetzen" while marked) and the fields: description
// with suggestions, duration, pain level on a green-to-red slider, pain characters and operated.
// Figure and fields side by side from 900 px width. The owner keeps the entry; every edit goes to its
// callback. Used by the new-complaint page, the questionnaire and the form editor's sample.
Rectangle {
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
    readonly property real availableWidth: width - 32
    readonly property bool sideBySide: availableWidth >= 900
    readonly property alias drawing: drawing
    readonly property int painLevel: root.entry.painLevel !== undefined ? root.entry.painLevel : 5

    readonly property var suggestions: ["Bandscheibenvorfall", "Bänderriss", "Zerrung", "Bruch / Fraktur", "Prellung",
                                        "Arthrose", "Sehnenentzündung", "Muskelschmerz", "Rückenschmerz", "Nackenschmerz",
                                        "Schulterschmerz", "Knieschmerz", "Hüftschmerz", "Ischias", "Hexenschuss",
                                        "Sportverletzung", "Entzündung", "Karpaltunnelsyndrom"]
    readonly property var durations: ["< 1 Woche", "1–4 Wochen", "1–3 Monate", "3–12 Monate", "1–3 Jahre",
                                      "3–5 Jahre", "5–8 Jahre", "> 8 Jahre"]
    readonly property var characters: ["stechend", "ziehend", "brennend", "dumpf", "drückend", "pochend"]
    readonly property color painGreen: "#318843"
    readonly property color painAmber: "#E0A23C"
    readonly property color painRed: "#C34A36"

    // Green at 0 through amber at 5 to red at 10, channel by channel.
    function painColor(level) {
        const t = Math.max(0, Math.min(1, level / 10))
        const mix = (a, b, f) => Qt.rgba(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, 1)
        return t <= 0.5 ? mix(painGreen, painAmber, t / 0.5) : mix(painAmber, painRed, (t - 0.5) / 0.5)
    }

    color: ThemeHelpers.primaryContainer
    radius: 24
    implicitHeight: content.implicitHeight + 32

    Column {
        id: content
        x: 16
        y: 16
        width: root.availableWidth
        spacing: 16

        Item {
            objectName: "complaintEntryHeader"
            width: parent.width
            height: 40
            Rectangle {
                id: badge
                objectName: "complaintEntryBadge"
                width: 40
                height: 40
                radius: 12
                color: ThemeHelpers.secondaryColor
                TextTitleMedium {
                    anchors.centerIn: parent
                    text: String(root.number + 1)
                    fontWeight: 700
                    color: ThemeHelpers.onSecondary
                }
            }
            Column {
                anchors { left: badge.right; leftMargin: 12; right: remove.left; verticalCenter: parent.verticalCenter }
                TextTitleMedium {
                    id: heading
                    objectName: "complaintEntryHeading"
                    text: root.count < 2 ? "Beschwerde" : "Beschwerde " + (root.number + 1)
                    color: ThemeHelpers.onPrimaryContainer
                }
                TextBodySmall {
                    objectName: "complaintEntryMarked"
                    text: root.entry.hasPoints ? "Stelle am Körper markiert" : "Noch keine Stelle markiert"
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                }
            }
            TooltipDefault {
                id: remove
                visible: typeof root.deleteAction === "function"
                width: visible ? 40 : 0
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                message: "Beschwerde löschen"
                ButtonIcon {
                    objectName: "complaintDelete"
                    icon: Icons.Delete
                    color: ThemeHelpers.error
                    pressAction: root.deleteAction
                }
            }
        }

        Item {
            id: panes
            width: parent.width
            height: root.sideBySide ? Math.max(figureArea.height, fields.implicitHeight)
                                    : figureArea.height + 8 + fields.implicitHeight

            Item {
                id: figureArea
                objectName: "complaintFigureArea"
                width: root.sideBySide ? (panes.width - 16) / 2 : panes.width
                height: 48 + figureFrame.height + 40

                TextBodyMedium {
                    x: 24
                    y: 16
                    text: "Beschwerde einzeichnen"
                    fontWeight: 600
                    color: ThemeHelpers.onPrimaryContainer
                }
                Item {
                    id: figureFrame
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 48
                    width: drawing.width + 16
                    height: drawing.height + 16
                    // The figure in the error colour beneath the blurred frame shows through as a glow.
                    BodyWidget {
                        objectName: "complaintGlow"
                        x: 8
                        y: 8
                        height: 500
                        figureColor: ThemeHelpers.error
                    }
                    SurfaceBox {
                        anchors.fill: parent
                        color: LayoutRules.barColor("#06675F", 150, false)
                        blurRadius: 6
                        topLeftRadius: 16
                        topRightRadius: 16
                        bottomLeftRadius: 16
                        bottomRightRadius: 16
                        borderWidth: 1
                        borderColor: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.18)
                    }
                    BodyWidget {
                        id: drawing
                        objectName: "complaintDrawing"
                        x: 8
                        y: 8
                        height: 500
                        editable: true
                        strokeWidth: 18
                        points: root.entry.points || []
                        figureColor: ThemeHelpers.onPrimary
                        strokeColor: ThemeHelpers.error
                        penColor: ThemeHelpers.error
                        onPointReported: point => { if (root.pointAction) root.pointAction(point) }
                    }
                    ButtonOutlined {
                        objectName: "complaintDrawingReset"
                        visible: !!root.entry.hasPoints
                        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
                        label: "Zurücksetzen"
                        // "refresh"
                        icon: 0xE5D5
                        pressAction: () => { if (root.resetAction) root.resetAction() }
                    }
                }
                Row {
                    anchors { horizontalCenter: figureFrame.horizontalCenter; top: figureFrame.bottom; topMargin: 8 }
                    spacing: 150
                    TextBodyMedium { objectName: "complaintFront"; text: "Vorne"; color: ThemeHelpers.onPrimaryContainer }
                    TextBodyMedium { objectName: "complaintBack"; text: "Hinten"; color: ThemeHelpers.onPrimaryContainer }
                }
            }

            Column {
                id: fields
                objectName: "complaintFields"
                x: root.sideBySide ? figureArea.width + 16 : 0
                y: root.sideBySide ? 0 : figureArea.height + 8
                width: root.sideBySide ? (panes.width - 16) / 2 : panes.width
                spacing: 8

                FieldText {
                    objectName: "complaintDescription"
                    width: parent.width
                    label: "Was ist es? (z. B. Bandscheibenvorfall, Zerrung, Bruch)"
                    hint: "Hinzufügen"
                    controller: root.descriptionController
                    onPrimaryContainerStyle: true
                    textColor: ThemeHelpers.onPrimaryContainer
                    suggestions: root.suggestions
                }
                FieldDropDown {
                    objectName: "complaintDuration"
                    width: parent.width
                    label: "Seit wann bestehen die Beschwerden?"
                    items: root.durations
                    value: root.entry.duration ? root.entry.duration : null
                    changedAction: v => { if (root.durationAction) root.durationAction(v === null ? "" : v) }
                }
                Item {
                    width: parent.width
                    height: painTitle.implicitHeight
                    TextBodyMedium {
                        id: painTitle
                        text: "Schmerzstärke"
                        color: ThemeHelpers.onPrimaryContainer
                    }
                    Row {
                        anchors.right: parent.right
                        TextBodyMedium {
                            objectName: "complaintPainLevelValue"
                            text: String(root.painLevel)
                            fontWeight: 700
                            color: ThemeHelpers.onPrimaryContainer
                        }
                        TextBodyMedium {
                            text: " / 10"
                            fontWeight: 300
                            color: ThemeHelpers.onPrimaryContainer
                        }
                    }
                }
                Basic.Slider {
                    id: slider
                    objectName: "complaintPainLevel"
                    width: parent.width
                    from: 0
                    to: 10
                    stepSize: 1
                    snapMode: Basic.Slider.SnapAlways
                    value: root.painLevel
                    readonly property color thumbColor: root.painColor(value)
                    onMoved: if (root.painLevelAction) root.painLevelAction(value)
                    background: Item {
                        x: slider.leftPadding
                        y: slider.topPadding + slider.availableHeight / 2 - height / 2
                        width: slider.availableWidth
                        height: 8
                        Rectangle {
                            objectName: "complaintPainGradient"
                            x: 8
                            width: parent.width - 16
                            height: 8
                            radius: 4
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0.0; color: root.painGreen }
                                GradientStop { position: 0.5; color: root.painAmber }
                                GradientStop { position: 1.0; color: root.painRed }
                            }
                        }
                    }
                    handle: Item {
                        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                        y: slider.topPadding + slider.availableHeight / 2 - height / 2
                        width: 24
                        height: 24
                        Rectangle {
                            anchors.centerIn: parent
                            width: 40
                            height: 40
                            radius: 20
                            visible: slider.pressed
                            color: Qt.rgba(1, 1, 1, 0.15)
                        }
                        Rectangle {
                            objectName: "complaintPainThumb"
                            anchors.fill: parent
                            radius: 12
                            color: slider.thumbColor
                            border.width: 2
                            border.color: "white"
                        }
                        Rectangle {
                            objectName: "complaintPainValueLabel"
                            visible: slider.pressed
                            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.top; bottomMargin: 6 }
                            width: 32
                            height: 24
                            radius: 8
                            color: slider.thumbColor
                            TextBodySmall {
                                anchors.centerIn: parent
                                text: String(Math.round(slider.value))
                                fontWeight: 600
                                color: "white"
                            }
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: none.implicitHeight
                    TextBodySmall { id: none; text: "Keine"; color: ThemeHelpers.onPrimaryContainer }
                    TextBodySmall { anchors.horizontalCenter: parent.horizontalCenter; text: "Mittel"; color: ThemeHelpers.onPrimaryContainer }
                    TextBodySmall { anchors.right: parent.right; text: "Stark"; color: ThemeHelpers.onPrimaryContainer }
                }
                ChipsRow {
                    objectName: "complaintPainCharacter"
                    width: parent.width
                    label: "Schmerzcharakter"
                    pill: true
                    options: root.characters
                    selected: root.entry.painCharacters || []
                    toggleAction: text => { if (root.painCharacterAction) root.painCharacterAction(text) }
                }
                Item {
                    width: parent.width
                    height: Math.max(operatedTexts.implicitHeight, operatedSwitch.implicitHeight)
                    Column {
                        id: operatedTexts
                        anchors { left: parent.left; right: operatedState.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        TextBodyMedium { text: "Bereits operiert"; fontWeight: 600; color: ThemeHelpers.onPrimaryContainer }
                        TextBodySmall {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: "Wurde die betroffene Stelle schon operiert?"
                            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                        }
                    }
                    TextBodyMedium {
                        id: operatedState
                        objectName: "complaintOperatedState"
                        anchors { right: operatedSwitch.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        text: root.entry.operated ? "Operiert" : "Nicht operiert"
                        color: ThemeHelpers.onPrimaryContainer
                    }
                    SwitchDefault {
                        id: operatedSwitch
                        objectName: "complaintOperated"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        value: !!root.entry.operated
                        changedAction: v => { if (root.operatedAction) root.operatedAction(v) }
                    }
                }
            }
        }
    }
}
