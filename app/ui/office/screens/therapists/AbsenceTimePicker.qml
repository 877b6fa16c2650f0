import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// A time of day, 24-hour: hours and minutes on two wheels, or typed into two fields (the button beside
// the title switches; the time goes along). "OK" closes with the minutes of the day; a typed time that is
// none keeps the dialog open and says so.
DialogAlertContent {
    id: root
    objectName: "absenceTimePicker"

    property int initialMinutes: 0
    property color surfaceColor: ThemeHelpers.primaryColor
    property color accentColor: ThemeHelpers.secondaryColor
    // "wheel" or "input" (typed entry).
    property string mode: "wheel"
    property string errorText: ""
    // The time a mode switch takes along into the other mode.
    property int minutes: initialMinutes

    // The typed fields' minutes of the day, or -1 when they hold no time.
    function typedMinutes() {
        const h = root.body.item.hourText.trim(), m = root.body.item.minuteText.trim()
        if (!/^\d{1,2}$/.test(h) || !/^\d{1,2}$/.test(m)) return -1
        const hours = Number(h), mins = Number(m)
        return hours < 24 && mins < 60 ? hours * 60 + mins : -1
    }
    // The minutes the wheels or the fields show; -1 for typed text that is no time.
    function shownMinutes() {
        if (mode === "input") return typedMinutes()
        return root.body.item.hours.currentIndex * 60 + root.body.item.minutes.currentIndex
    }
    function confirm() {
        const shown = shownMinutes()
        if (shown < 0) {
            errorText = "Bitte eine Uhrzeit zwischen 00:00 und 23:59 eingeben."
            return
        }
        DialogHost.closeDialogOf(root, shown, true)
    }
    function toggleMode() {
        const shown = shownMinutes()
        if (shown >= 0) minutes = shown
        errorText = ""
        mode = mode === "input" ? "wheel" : "input"
    }

    title: "Uhrzeit"
    backgroundColor: surfaceColor
    actionColor: accentColor
    confirmLabel: "OK"
    closeOnAction: false
    confirmAction: function() { root.confirm() }
    cancelAction: function() { root.close() }
    firstExtraLabel: mode === "input" ? "Rad" : "Tastatur"
    firstExtraIcon: mode === "input" ? Icons.Schedule : 0xE312
    firstExtraAction: function() { root.toggleMode() }

    // A wheel of two-digit numbers. Besides a drag (the Tumbler's own), the mouse wheel turns it a step
    // per notch and a click on a shown number selects it; both wrap around like the drag.
    component TimeWheel: Tumbler {
        id: wheel
        // Wheel angle (eighths of a degree) not yet turned into a step: touchpads deliver fractions.
        property int pendingAngle: 0

        function stepBy(n) { currentIndex = ((currentIndex + n) % count + count) % count }

        // Wrapped explicitly: inside an inline component the delegate is not made a component implicitly.
        delegate: Component {
            TextTitleLarge {
                id: number
                required property int index
                text: (index < 10 ? "0" : "") + index
                horizontalAlignment: Text.AlignHCenter
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 2.5
                // The view filters its numbers' presses and takes a drag over, which cancels the click.
                MouseArea {
                    anchors.fill: parent
                    onClicked: number.Tumbler.tumbler.currentIndex = number.index
                }
            }
        }
        WheelHandler {
            onWheel: (event) => {
                wheel.pendingAngle += event.angleDelta.y
                const steps = Math.trunc(wheel.pendingAngle / 120)
                wheel.pendingAngle -= steps * 120
                if (steps !== 0) wheel.stepBy(-steps)
            }
        }
    }

    content: Loader {
        sourceComponent: root.mode === "input" ? typedComponent : wheelComponent
        // The parts the dialog and the tests reach: the wheels, or the typed texts.
        readonly property var hours: item ? item.hours : null
        readonly property var minutes: item ? item.minutes : null
        readonly property string hourText: item && item.hourField ? item.hourField.text : ""
        readonly property string minuteText: item && item.minuteField ? item.minuteField.text : ""
    }

    Component {
        id: wheelComponent
        RowLayout {
            property alias hours: hoursWheel
            property alias minutes: minutesWheel
            spacing: 16
            Item { Layout.fillWidth: true }
            TimeWheel {
                id: hoursWheel
                objectName: "hoursWheel"
                model: 24
                currentIndex: Math.floor(root.minutes / 60)
            }
            TextTitleLarge { text: ":" }
            TimeWheel {
                id: minutesWheel
                objectName: "minutesWheel"
                model: 60
                currentIndex: root.minutes % 60
            }
            Item { Layout.fillWidth: true }
        }
    }

    // A two-digit field of the typed entry on the accent colour.
    component TypedField: TextField {
        implicitWidth: 96
        implicitHeight: 72
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        maximumLength: 2
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /\d{0,2}/ }
        font: ThemeHelpers.styledFont(ThemeHelpers.displayMedium)
        color: ThemeHelpers.onPrimary
        selectByMouse: true
        background: Rectangle {
            radius: 12
            color: root.accentColor
            border.width: parent.activeFocus ? 2 : 0
            border.color: ThemeHelpers.onPrimary
        }
        onTextEdited: root.errorText = ""
        onAccepted: root.confirm()
    }

    Component {
        id: typedComponent
        ColumnLayout {
            property alias hourField: hourInput
            property alias minuteField: minuteInput
            spacing: 8
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 12
                TypedField {
                    id: hourInput
                    objectName: "hourInput"
                    text: (Math.floor(root.minutes / 60) < 10 ? "0" : "") + Math.floor(root.minutes / 60)
                    focus: true
                    Component.onCompleted: { forceActiveFocus(); selectAll() }
                    KeyNavigation.tab: minuteInput
                }
                TextTitleLarge { text: ":" }
                TypedField {
                    id: minuteInput
                    objectName: "minuteInput"
                    text: (root.minutes % 60 < 10 ? "0" : "") + root.minutes % 60
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 12
                TextBodySmall { Layout.preferredWidth: 96; horizontalAlignment: Text.AlignHCenter; text: "Stunde"; color: ThemeHelpers.onPrimary }
                Item { implicitWidth: 12 }
                TextBodySmall { Layout.preferredWidth: 96; horizontalAlignment: Text.AlignHCenter; text: "Minute"; color: ThemeHelpers.onPrimary }
            }
            TextBodyMedium {
                objectName: "timeInputError"
                visible: root.errorText !== ""
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.errorText
                color: "#FFC9BF"
            }
        }
    }
}
