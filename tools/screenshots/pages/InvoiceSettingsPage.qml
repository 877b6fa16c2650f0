import QtQuick
import Halvex

// The invoice settings tab over the whole window; the fixture gives the practice record.
Rectangle {
    color: ThemeHelpers.canvasColor
    InvoiceAutoReminderSettingsTab {
        objectName: "settingsTab"
        anchors.fill: parent
        saveCallback: values => true
        invoiceNumberCallback: counter => true
    }
}
