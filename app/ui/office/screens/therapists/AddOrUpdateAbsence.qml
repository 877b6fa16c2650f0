import QtQuick
import QtQuick.Layouts
import Halvex

// The absence form: a reason, a start and an end date each with an optional time. "Speichern" hands
// (start, end, reason label) to submitAction, not awaited, and closes the dialog around the form.
ColumnLayout {
    id: root
    objectName: "addOrUpdateAbsence"

    property bool hasInitialRange: false
    property date initialStart
    property date initialEnd
    // A stored reason text, read trimmed and regardless of case; one that names no reason starts as
    // "Sonstiges".
    property string initialReason: ""
    property color surfaceColor: ThemeHelpers.primaryColor
    property color accentColor: ThemeHelpers.secondaryColor
    property var submitAction: null

    readonly property var reasons: AbsenceReasons.labels()
    property string reason: AbsenceReasons.labelOf(initialReason)
    // Julian day numbers (0: none) and minutes of the day (-1: none).
    property int startDay: hasInitialRange ? DatePicking.dayOf(initialStart) : 0
    property int startMinutes: hasInitialRange ? initialStart.getHours() * 60 + initialStart.getMinutes() : -1
    property int endDay: hasInitialRange ? DatePicking.dayOf(initialEnd) : 0
    property int endMinutes: hasInitialRange ? initialEnd.getHours() * 60 + initialEnd.getMinutes() : -1

    // The pickers span five years before and after today.
    readonly property int todayDay: DatePicking.today()
    readonly property int firstDay: yearsFromToday(-5)
    readonly property int lastDay: yearsFromToday(5)
    readonly property var combinedStart: combined(startDay, startMinutes, 0)
    readonly property var combinedEnd: combined(endDay, endMinutes, 23 * 60 + 59)
    readonly property bool rangeValid: combinedStart !== null && combinedEnd !== null
                                       && combinedStart.getTime() < combinedEnd.getTime()
    readonly property bool formComplete: startDay > 0 && endDay > 0 && reason !== "" && rangeValid
    readonly property string incompleteReason: startDay === 0 && endDay === 0 ? "Bitte Start- und Enddatum wählen."
                                               : startDay === 0 ? "Bitte ein Startdatum wählen."
                                               : endDay === 0 ? "Bitte ein Enddatum wählen."
                                               : !rangeValid ? "Start muss vor dem Ende liegen."
                                               : ""
    property bool pickerShowing: false

    spacing: 12

    // The same day of the month that many years away (28 February for 29 February in a common year).
    function yearsFromToday(years) {
        return DatePicking.dayFor(DatePicking.year(todayDay) + years, DatePicking.month(todayDay), DatePicking.dayOfMonth(todayDay))
    }
    function combined(day, minutes, fallback) {
        if (day <= 0) return null
        const m = minutes >= 0 ? minutes : fallback
        return new Date(DatePicking.year(day), DatePicking.month(day) - 1, DatePicking.dayOfMonth(day),
                        Math.floor(m / 60), m % 60, 0, 0)
    }
    function timeText(minutes) {
        if (minutes < 0) return "Uhrzeit *"
        const h = Math.floor(minutes / 60), m = minutes % 60
        return (h < 10 ? "0" : "") + h + ":" + (m < 10 ? "0" : "") + m
    }
    function pickDate(initial, first, apply, beforeFirstText) {
        if (pickerShowing) return
        pickerShowing = true
        DialogHost.showDialog("ThemedDatePickerDialog", {
            initialDay: initial, firstDay: first, lastDay: root.lastDay, mode: "calendar",
            beforeFirstText: beforeFirstText || ""
        }).then(function(result) {
            root.pickerShowing = false
            const day = (result === undefined || result === null) ? 0 : Number(result)
            if (day > 0) apply(day)
        })
    }
    function pickTime(initial, apply) {
        if (pickerShowing) return
        pickerShowing = true
        const now = new Date()
        DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/therapists/AbsenceTimePicker.qml", {
            initialMinutes: initial >= 0 ? initial : now.getHours() * 60 + now.getMinutes(),
            surfaceColor: root.surfaceColor, accentColor: root.accentColor
        }).then(function(result) {
            root.pickerShowing = false
            if (result !== undefined && result !== null) apply(Number(result))
        })
    }
    // A picker opens inside its range: an initial day outside it at the nearest allowed day.
    function pickStartDate() {
        pickDate(DatePicking.clamp(startDay > 0 ? startDay : todayDay, firstDay, lastDay), firstDay,
                 function(d) { root.startDay = d })
    }
    function pickEndDate() {
        const first = startDay > 0 ? DatePicking.clamp(startDay, firstDay, lastDay) : firstDay
        const initial = endDay > 0 ? endDay : startDay > 0 ? startDay : todayDay
        // A typed end before the start names the start.
        const beforeStart = startDay > 0 ? "Das Ende darf nicht vor dem Beginn (" + DatePicking.formatDay(startDay) + ") liegen."
                                         : ""
        pickDate(DatePicking.clamp(initial, first, lastDay), first, function(d) { root.endDay = d }, beforeStart)
    }
    function submit() {
        if (!formComplete) return
        const start = combinedStart, end = combinedEnd, label = reason
        if (typeof submitAction === "function") submitAction(start, end, label)
        DialogHost.closeDialogOf(root)
    }

    FieldDropDown {
        objectName: "absenceReason"
        label: "Grund der Abwesenheit"
        items: root.reasons
        value: root.reason
        onDark: true
        changedAction: function(v) { root.reason = v }
        Layout.fillWidth: true
    }
    RowLayout {
        Layout.fillWidth: true
        TextBodyLarge { text: "Start"; font.bold: true }
        Item { Layout.fillWidth: true }
        TextBodySmall { text: "* Uhrzeiten sind optional" }
    }
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        ButtonIconTextSmall {
            objectName: "startDateButton"
            icon: 0xEBCC
            label: root.startDay > 0 ? DatePicking.formatDay(root.startDay) : "Datum"
            backgroundColor: root.accentColor
            pressAction: function() { root.pickStartDate() }
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
        ButtonIconTextSmall {
            objectName: "startTimeButton"
            icon: Icons.Schedule
            label: root.timeText(root.startMinutes)
            backgroundColor: root.accentColor
            pressAction: function() { root.pickTime(root.startMinutes, function(m) { root.startMinutes = m }) }
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
    }
    TextBodyLarge { text: "Ende"; font.bold: true }
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        ButtonIconTextSmall {
            objectName: "endDateButton"
            icon: 0xEBCC
            label: root.endDay > 0 ? DatePicking.formatDay(root.endDay) : "Datum"
            backgroundColor: root.accentColor
            pressAction: function() { root.pickEndDate() }
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
        ButtonIconTextSmall {
            objectName: "endTimeButton"
            icon: Icons.Schedule
            label: root.timeText(root.endMinutes)
            backgroundColor: root.accentColor
            pressAction: function() { root.pickTime(root.endMinutes, function(m) { root.endMinutes = m }) }
            Layout.fillWidth: true
            Layout.preferredWidth: 1
        }
    }
    TextBodyMedium {
        objectName: "incompleteReason"
        visible: root.incompleteReason !== ""
        text: root.incompleteReason
        opacity: 0.7
        Layout.fillWidth: true
    }
    Flow {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        Layout.fillWidth: true
        ButtonPrimary {
            objectName: "absenceSave"
            label: "Speichern"
            icon: Icons.Save
            enabled: root.formComplete
            opacity: enabled ? 1 : 0.5
            backgroundColor: root.accentColor
            foregroundColor: ThemeHelpers.onPrimary
            pressAction: function() { root.submit() }
        }
        ButtonOutlined {
            objectName: "absenceCancel"
            label: "Abbrechen"
            icon: Icons.Close
            accentColor: ThemeHelpers.onPrimary
            pressAction: function() { DialogHost.closeDialogOf(root) }
        }
    }
}
