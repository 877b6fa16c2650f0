import QtQuick
import QtQuick.Layouts
import Halvex

// The shifts of one roster day: its date, its ranges (copied from another day, entered by hand, deleted
// one by one). Works on its own copy; "Speichern" hands the day and its ranges to `saveAction` and closes.
// An overlapping range is refused with a notice over the window for two seconds. Dates are Julian day
// numbers, times minutes of the day.
DialogAlertContent {
    id: root
    objectName: "shiftDayDialog"

    property color color: ThemeHelpers.secondaryColor
    property color darkColor: ThemeHelpers.primaryColor
    property int initialDay: DatePicking.today()
    property bool isEditing: false
    // [{start, end}].
    property var initialRanges: []
    // [{day, label, ranges}] of the other days, ascending.
    property var otherDays: []
    property int firstDay: DatePicking.earliestFieldDay
    property int lastDay: DatePicking.latestPickerDay
    // function(day, ranges).
    property var saveAction: null
    // function(ms, callback): runs callback once after ms (a timer of the dialog unless a test gives one).
    property var schedule: function(ms, callback) {
        const timer = noticeTimer.createObject(root, { interval: ms })
        timer.triggered.connect(function() {
            callback()
            timer.destroy()
        })
        timer.start()
    }

    property int selectedDay: initialDay
    property var ranges: copyRanges(initialRanges)
    property int startMinutes: 8 * 60
    property int endMinutes: 18 * 60
    property bool noticeShown: false
    property bool picking: false
    property bool alive: true
    readonly property string noticeText: "Die Schicht überschneidet sich mit einer bestehenden."
    readonly property string pickerUrl: "qrc:/qt/qml/Halvex/ui/office/screens/therapists/AbsenceTimePicker.qml"
    readonly property alias notice: noticeLoader

    Component.onDestruction: alive = false

    function copyRanges(list) { return (list || []).map(r => ({ start: r.start, end: r.end })) }
    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function timeText(minutes) { return twoDigits(Math.floor(minutes / 60)) + ":" + twoDigits(minutes % 60) }
    function overlaps(start, end) { return ranges.some(r => r.start < end && start < r.end) }

    function addRange() {
        if (startMinutes === endMinutes) return
        if (overlaps(startMinutes, endMinutes)) return showNotice()
        const next = copyRanges(ranges)
        next.push({ start: startMinutes, end: endMinutes })
        next.sort((a, b) => a.start - b.start)
        ranges = next
    }
    function removeRange(index) {
        const next = copyRanges(ranges)
        next.splice(index, 1)
        ranges = next
    }
    function copyDay(other) {
        if (other) ranges = copyRanges(other.ranges)
    }
    // A notice still shown goes first; two seconds after each showing, the one shown then goes.
    function showNotice() {
        noticeShown = false
        noticeShown = true
        schedule(2000, function() { if (root && root.alive) root.noticeShown = false })
    }
    function pickDate() {
        if (picking) return
        picking = true
        DialogHost.showDialog("ThemedDatePickerDialog", {
            initialDay: root.selectedDay, firstDay: root.firstDay, lastDay: root.lastDay, mode: "input",
            surfaceColor: root.color
        }).then(function(result) {
            if (!root || !root.alive) return
            root.picking = false
            const day = result === undefined || result === null ? 0 : Number(result)
            if (day > 0) root.selectedDay = day
        })
    }
    function pickTime(initial, apply) {
        if (picking) return
        picking = true
        DialogHost.showDialog(pickerUrl, {
            initialMinutes: initial, surfaceColor: root.darkColor, accentColor: root.color
        }).then(function(result) {
            if (!root || !root.alive) return
            root.picking = false
            if (result !== undefined && result !== null) apply(Number(result))
        })
    }
    function pickStart() {
        pickTime(startMinutes, m => {
            root.startMinutes = m
            if (root.endMinutes < m) root.endMinutes = m
        })
    }
    function pickEnd() {
        pickTime(endMinutes, m => {
            root.endMinutes = m
            if (m < root.startMinutes) root.startMinutes = m
        })
    }
    function save() {
        if (typeof saveAction === "function") saveAction(selectedDay, copyRanges(ranges))
        close()
    }

    title: isEditing ? "Eintrag bearbeiten" : "Eintrag erstellen"
    backgroundColor: darkColor
    actionColor: color
    closeOnAction: false
    confirmLabel: "Speichern"
    confirmAction: () => root.save()
    cancelAction: () => root.close()

    Component { id: noticeTimer; Timer { repeat: false } }

    content: ColumnLayout {
        spacing: 12

        Rectangle {
            objectName: "shiftDate"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: dateRow.implicitWidth + 24
            implicitHeight: 44
            radius: 22
            color: dateMouse.containsMouse ? Qt.lighter(root.color, 1.15) : root.color
            Row {
                id: dateRow
                anchors.centerIn: parent
                spacing: 8
                Icon { codePoint: 0xEBCC; size: 22; color: ThemeHelpers.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                TextTitleMedium {
                    objectName: "shiftDateText"
                    text: DateTimeFormatting.formattedDateLong(DatePicking.atDay(root.selectedDay))
                    color: ThemeHelpers.onPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            MouseArea {
                id: dateMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.pickDate()
            }
        }

        Rectangle {
            objectName: "copyFromDay"
            visible: root.otherDays.length > 0
            Layout.fillWidth: true
            implicitHeight: copyColumn.implicitHeight + 24
            radius: 16
            color: root.color
            Column {
                id: copyColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 4
                TextTitleSmall { text: "Von Tag übernehmen"; color: ThemeHelpers.onPrimary }
                FieldDropDown {
                    id: copySelect
                    objectName: "copyDaySelect"
                    width: parent.width
                    label: "Tag auswählen"
                    onDark: true
                    property var chosen: null
                    items: root.otherDays
                    value: chosen
                    itemLabel: d => d ? d.label : ""
                    changedAction: d => {
                        copySelect.chosen = d
                        root.copyDay(d)
                    }
                }
            }
        }

        Rectangle {
            objectName: "shiftRanges"
            Layout.fillWidth: true
            implicitHeight: tableColumn.implicitHeight + 8
            radius: 16
            color: ThemeHelpers.withAlpha(root.darkColor, 1)
            border.width: 1
            border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.18)
            Column {
                id: tableColumn
                y: 4
                width: parent.width
                TableHeader {
                    width: parent.width
                    transparentBackground: true
                    titleColor: ThemeHelpers.onPrimary
                    columns: [{ title: "Von", weight: 1 }, { title: "Bis", weight: 1 }, { title: "", width: 40 }]
                }
                Repeater {
                    model: root.ranges
                    TableBodyRow {
                        required property var modelData
                        required property int index
                        objectName: "shiftRangeRow"
                        width: tableColumn.width
                        textColor: ThemeHelpers.onPrimary
                        cells: [
                            { text: root.timeText(modelData.start), weight: 1 },
                            { text: root.timeText(modelData.end), weight: 1 },
                            { deleteAction: true, width: 40, onAction: () => root.removeRange(index) }
                        ]
                    }
                }
                TextEmptyList {
                    objectName: "noShiftsOnDay"
                    visible: root.ranges.length === 0
                    width: parent.width
                    message: "Keine Schicht an diesem Tag"
                    icon: Icons.Schedule
                    color: ThemeHelpers.onPrimary
                }
            }
        }

        Rectangle {
            objectName: "manualShift"
            Layout.fillWidth: true
            implicitHeight: manualColumn.implicitHeight + 24
            radius: 16
            color: root.color
            Column {
                id: manualColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 10
                TextTitleSmall { text: "Schicht manuell erstellen"; color: ThemeHelpers.onPrimary }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    TimeButton {
                        objectName: "shiftStart"
                        minutes: root.startMinutes
                        pressAction: () => root.pickStart()
                    }
                    TextTitleMedium { text: "bis"; color: ThemeHelpers.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                    TimeButton {
                        objectName: "shiftEnd"
                        minutes: root.endMinutes
                        pressAction: () => root.pickEnd()
                    }
                }
                ButtonPrimary {
                    objectName: "addShift"
                    minimumWidth: parent.width
                    label: "Schicht erstellen"
                    icon: Icons.Plus
                    backgroundColor: root.darkColor
                    pressAction: root.startMinutes !== root.endMinutes ? (() => root.addRange()) : null
                }
            }
        }
    }

    // A time with a clock icon on the dark colour that opens the picker.
    component TimeButton: Rectangle {
        id: button
        property int minutes: 0
        property var pressAction: null
        implicitWidth: buttonRow.implicitWidth + 24
        implicitHeight: 44
        radius: 12
        color: mouse.containsMouse ? Qt.lighter(root.darkColor, 1.15) : root.darkColor
        Row {
            id: buttonRow
            anchors.centerIn: parent
            spacing: 6
            Icon { codePoint: Icons.Schedule; size: 20; color: ThemeHelpers.onPrimary; anchors.verticalCenter: parent.verticalCenter }
            TextTitleMedium {
                objectName: "timeButtonText"
                text: root.timeText(button.minutes)
                color: ThemeHelpers.onPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.pressAction()
        }
    }

    // The overlap notice: over the window, 10 % of its width free at each side, 80 above its bottom.
    Loader {
        id: noticeLoader
        objectName: "shiftOverlapNotice"
        active: root.noticeShown
        x: root.width * 0.1
        width: root.width * 0.8
        y: root.height - 80 - height
        z: 10
        sourceComponent: Rectangle {
            width: noticeLoader.width
            height: noticeText.implicitHeight + 24
            radius: 25
            color: root.color
            TextBodyMedium {
                id: noticeText
                objectName: "shiftOverlapNoticeText"
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: root.noticeText
                color: "white"
            }
        }
    }
}
