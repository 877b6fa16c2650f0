import QtQuick
import QtQuick.Layouts
import Halvex

// A new working time of one weekday: start and end, 08:00 and 18:00 at first, picked by typing (the start
// runs on to the end). A start after the end moves the end along and the other way round. "Erstellen"
// closes with {start, end} in minutes of the day; equal times keep the dialog open. The dialog holds the
// keyboard: Enter creates, Tab reaches the two times (marked; Space or Enter opens the picker) and the
// buttons.
DialogAlertContent {
    id: root
    objectName: "addTimeRangeDialog"

    property string dayLabel: ""
    property color accentColor: ThemeHelpers.secondaryColor
    property int startMinutes: 8 * 60
    property int endMinutes: 18 * 60
    property bool picking: false
    property bool alive: true
    readonly property string pickerUrl: "qrc:/qt/qml/Halvex/ui/office/screens/therapists/AbsenceTimePicker.qml"

    Component.onDestruction: alive = false
    // The keyboard comes to the dialog once it is shown, and back to it after each picker.
    Component.onCompleted: Qt.callLater(root.takeKeyboard)
    function takeKeyboard() {
        if (root && root.alive && !root.picking) root.forceActiveFocus()
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            // From the dialog itself Tab goes to its first (Shift+Tab its last) control.
            const next = root.nextItemInFocusChain(event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier))
            event.accepted = next !== null
            if (next) next.forceActiveFocus(Qt.TabFocusReason)
            return
        }
        event.accepted = !event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
        if (event.accepted && !root.picking) root.create()
    }

    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function timeText(minutes) { return twoDigits(Math.floor(minutes / 60)) + ":" + twoDigits(minutes % 60) }
    // Opens the picker at `initial`; a picked time goes to `apply`, then `next` runs while the dialog is
    // still open (cancelling ends there).
    function pick(initial, apply, next) {
        picking = true
        DialogHost.showDialog(pickerUrl, {
            initialMinutes: initial, surfaceColor: root.backgroundColor, accentColor: root.accentColor, mode: "input"
        }).then(function(result) {
            if (!root || !root.alive) return
            root.picking = false
            if (result === undefined || result === null) {
                Qt.callLater(root.takeKeyboard)
                return
            }
            apply(Number(result))
            if (typeof next === "function" && root.alive) next()
            Qt.callLater(root.takeKeyboard)
        })
    }
    function setStart(m) {
        startMinutes = m
        if (endMinutes < startMinutes) endMinutes = startMinutes
    }
    function setEnd(m) {
        endMinutes = m
        if (endMinutes < startMinutes) startMinutes = endMinutes
    }
    function pickStart() {
        if (!picking) pick(startMinutes, setStart, pickEnd)
    }
    function pickEnd() {
        if (!picking) pick(endMinutes, setEnd, null)
    }
    function create() {
        if (startMinutes === endMinutes) return
        DialogHost.closeDialogOf(root, { start: startMinutes, end: endMinutes }, true)
    }

    title: "Zeit erstellen · " + dayLabel
    actionColor: accentColor
    closeOnAction: false
    confirmLabel: "Erstellen"
    confirmIcon: Icons.Plus
    confirmAction: () => root.create()
    cancelAction: () => root.close()

    content: RowLayout {
        spacing: 12
        Item { Layout.fillWidth: true }
        TimeButton {
            objectName: "rangeStart"
            minutes: root.startMinutes
            pressAction: () => root.pickStart()
        }
        TextTitleMedium { text: "bis"; color: ThemeHelpers.onPrimary }
        TimeButton {
            objectName: "rangeEnd"
            minutes: root.endMinutes
            pressAction: () => root.pickEnd()
        }
        Item { Layout.fillWidth: true }
    }

    // A time with a clock icon on the accent colour that opens the picker.
    component TimeButton: Rectangle {
        id: button
        property int minutes: 0
        property var pressAction: null
        implicitWidth: buttonRow.implicitWidth + 24
        implicitHeight: 44
        radius: 12
        color: mouse.containsMouse ? Qt.lighter(root.accentColor, 1.15) : root.accentColor
        activeFocusOnTab: true
        Keys.onPressed: event => {
            event.accepted = focusMark.isActivationKey(event)
            if (event.accepted) button.pressAction()
        }
        FocusMark {
            id: focusMark
            ink: ThemeHelpers.onPrimary
            radius: button.radius - 2
        }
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
}
