import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// A time of day: hours and minutes on two wheels. "OK" closes with the minutes of the day.
DialogAlertContent {
    id: root
    objectName: "absenceTimePicker"

    property int initialMinutes: 0
    property color surfaceColor: ThemeHelpers.primaryColor
    property color accentColor: ThemeHelpers.secondaryColor

    title: "Uhrzeit"
    backgroundColor: surfaceColor
    actionColor: accentColor
    confirmLabel: "OK"
    closeOnAction: false
    confirmAction: function() {
        DialogHost.closeDialogOf(root, root.body.item.hours.currentIndex * 60 + root.body.item.minutes.currentIndex, true)
    }
    cancelAction: function() { root.close() }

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

    content: RowLayout {
        property alias hours: hoursWheel
        property alias minutes: minutesWheel
        spacing: 16
        Item { Layout.fillWidth: true }
        TimeWheel {
            id: hoursWheel
            objectName: "hoursWheel"
            model: 24
            currentIndex: Math.floor(root.initialMinutes / 60)
        }
        TextTitleLarge { text: ":" }
        TimeWheel {
            id: minutesWheel
            objectName: "minutesWheel"
            model: 60
            currentIndex: root.initialMinutes % 60
        }
        Item { Layout.fillWidth: true }
    }
}
