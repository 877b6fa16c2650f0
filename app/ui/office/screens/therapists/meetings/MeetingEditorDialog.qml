import QtQuick
import QtQuick.Layouts
import Halvex

// The editor of one meeting (none: a new one): the title, the weekday as seven chips and the times
// "Von" and "Bis" in 24-hour pickers. Confirming hands the trimmed title, the weekday and both times
// (minutes since midnight) to saveAction and closes; it stays disabled while the end is not after the
// start.
DialogAlertContent {
    id: root
    objectName: "meetingEditorDialog"

    property var meeting: null
    property color accentColor: ThemeHelpers.primaryContainer
    // function(title, weekday, startMinutes, endMinutes).
    property var saveAction: null

    readonly property bool isNew: meeting === null || meeting === undefined
    property int weekday: isNew ? 0 : meeting.weekday
    property int startMinutes: isNew ? 9 * 60 : meeting.startMinutes
    property int endMinutes: isNew ? 10 * 60 : meeting.endMinutes
    readonly property bool timesValid: endMinutes > startMinutes
    readonly property color onAccent: LayoutRules.luminance(accentColor) > 0.45 ? "black" : "white"
    readonly property var shortDays: ["Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"]
    readonly property string timesMessage: "Das Ende muss nach dem Beginn liegen."
    property bool pickerShowing: false

    TextController { id: titleController; text: root.isNew ? "" : (root.meeting.title || "") }
    readonly property alias titleText: titleController

    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function timeText(minutes) { return twoDigits(Math.floor(minutes / 60)) + ":" + twoDigits(minutes % 60) }
    function pickTime(initial, apply) {
        if (pickerShowing) return
        pickerShowing = true
        DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/therapists/AbsenceTimePicker.qml", {
            initialMinutes: initial, surfaceColor: root.backgroundColor
        }).then(function(result) {
            root.pickerShowing = false
            if (result !== undefined && result !== null) apply(Number(result))
        })
    }
    function save() {
        if (!timesValid) return
        if (typeof saveAction === "function") saveAction(titleController.text.trim(), weekday, startMinutes, endMinutes)
    }

    title: isNew ? "Meeting erstellen" : "Meeting bearbeiten"
    confirmLabel: isNew ? "Erstellen" : "Speichern"
    confirmIcon: isNew ? Icons.Plus : Icons.Save
    cancelLabel: "Abbrechen"
    confirmDisabledHint: timesValid ? "" : timesMessage
    confirmAction: () => root.save()

    content: ColumnLayout {
        spacing: 12
        FieldText {
            objectName: "meetingTitle"
            Layout.fillWidth: true
            label: "Titel"
            hint: "z. B. Team-Besprechung"
            controller: titleController
            autofocus: true
        }
        TextBodySmall {
            text: "Wochentag"
            color: ThemeHelpers.onPrimary
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: 7
                Rectangle {
                    id: chip
                    required property int index
                    readonly property bool chosen: root.weekday === index
                    objectName: "weekdayChip_" + index
                    implicitWidth: chipRow.implicitWidth + 20
                    implicitHeight: 32
                    radius: 8
                    color: chosen ? root.accentColor : "transparent"
                    border.width: 1
                    border.color: chosen ? root.accentColor : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.5)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 4
                        Icon {
                            visible: chip.chosen
                            codePoint: Icons.Check
                            size: 16
                            color: root.onAccent
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        TextTitleSmall {
                            objectName: "weekdayChipText"
                            text: root.shortDays[chip.index]
                            color: chip.chosen ? root.onAccent : ThemeHelpers.onPrimary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.weekday = chip.index
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: [{ key: "start", label: "Von" }, { key: "end", label: "Bis" }]
                Rectangle {
                    id: box
                    required property var modelData
                    readonly property bool isStart: modelData.key === "start"
                    readonly property int minutes: isStart ? root.startMinutes : root.endMinutes
                    objectName: isStart ? "meetingStart" : "meetingEnd"
                    Layout.fillWidth: true
                    implicitHeight: boxColumn.implicitHeight + 16
                    radius: 12
                    color: "transparent"
                    border.width: 1
                    border.color: !root.timesValid ? ThemeHelpers.error : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.5)
                    Column {
                        id: boxColumn
                        x: 12
                        y: 8
                        spacing: 2
                        TextBodySmall {
                            text: box.modelData.label
                            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.8)
                        }
                        TextTitleMedium {
                            objectName: "meetingTimeText"
                            text: root.timeText(box.minutes)
                            color: ThemeHelpers.onPrimary
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.pickTime(box.minutes, m => {
                            if (box.isStart) root.startMinutes = m
                            else root.endMinutes = m
                        })
                    }
                }
            }
        }
        TextBodyMedium {
            objectName: "meetingTimesMessage"
            visible: !root.timesValid
            Layout.fillWidth: true
            text: root.timesMessage
            color: ThemeHelpers.error
        }
    }
}
