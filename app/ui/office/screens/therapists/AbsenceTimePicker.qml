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

    content: RowLayout {
        property alias hours: hoursWheel
        property alias minutes: minutesWheel
        spacing: 16
        Item { Layout.fillWidth: true }
        Tumbler {
            id: hoursWheel
            objectName: "hoursWheel"
            model: 24
            currentIndex: Math.floor(root.initialMinutes / 60)
            delegate: TextTitleLarge {
                required property int index
                text: (index < 10 ? "0" : "") + index
                horizontalAlignment: Text.AlignHCenter
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 2.5
            }
        }
        TextTitleLarge { text: ":" }
        Tumbler {
            id: minutesWheel
            objectName: "minutesWheel"
            model: 60
            currentIndex: root.initialMinutes % 60
            delegate: TextTitleLarge {
                required property int index
                text: (index < 10 ? "0" : "") + index
                horizontalAlignment: Text.AlignHCenter
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 2.5
            }
        }
        Item { Layout.fillWidth: true }
    }
}
