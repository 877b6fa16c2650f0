import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The body of the invoice settings tab: "Zahlungsfristen & Erinnerungen" (deadlines, dunning fee and
// automatic sending, read or edited) and the invoice number section below it.
Item {
    id: root
    objectName: "invoiceAutoReminderSettingsTab"
    // The practice record (the view model's officeRecord), or null.
    property var office: null
    // function({autoSendPaymentReminders, paymentReminderAfterDays, dunningAfterReminderDays,
    // invoiceDunningAfterDays, dunningFeeCents, autoSendDunning}) → true when stored, or a thenable of it.
    property var saveCallback: null
    // function(counter), handed to the invoice number section.
    property var invoiceNumberCallback: null
    readonly property alias form: form
    readonly property alias numberSection: numberSection
    readonly property color fg: ThemeHelpers.onPrimary
    readonly property string noBankText: "Ohne verbundenes Bankkonto sieht halvex keinen Zahlungseingang. Zahlungserinnerungen und Mahnungen gehen deshalb nur manuell raus."

    function save() {
        const values = form.beginSave()
        if (!values || Object.keys(values).length === 0) return
        runner.run(form, root.saveCallback, values)
    }
    function sendingText(on) { return form.bankConnected && on ? "Automatisch" : "Manuell" }

    InvoiceReminderSettingsForm {
        id: form
        office: root.office
    }
    InvoiceSettingsSaveRunner { id: runner }

    component NumberBlock: Column {
        id: block
        property string title: ""
        property string description: ""
        property string unit: ""
        property TextController controller: null
        property var inputFormatters: [t => t.replace(/[^0-9]/g, "")]
        property var validator: null
        width: parent ? parent.width : 0
        TextBodyMedium { width: parent.width; text: block.title; color: root.fg }
        TextBodySmall { width: parent.width; text: block.description; color: ThemeHelpers.withAlpha(root.fg, 0.7) }
        Item { width: 1; height: 8 }
        FieldText {
            objectName: "numberField_" + block.title
            width: 220
            label: block.unit
            controller: block.controller
            keyboardType: Qt.ImhDigitsOnly
            inputFormatters: block.inputFormatters
            validator: block.validator
        }
    }
    component SwitchRow: Item {
        id: switchRow
        property string title: ""
        property string description: ""
        property bool value: false
        property var changedAction: null
        width: parent ? parent.width : 0
        implicitHeight: Math.max(switchTexts.implicitHeight, control.implicitHeight)
        Column {
            id: switchTexts
            width: parent.width - control.width - 16
            spacing: 4
            TextBodyMedium { width: parent.width; text: switchRow.title; color: root.fg }
            TextBodySmall { width: parent.width; text: switchRow.description; color: ThemeHelpers.withAlpha(root.fg, 0.7) }
        }
        SwitchDefault {
            id: control
            objectName: "switch_" + switchRow.title
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onDark: true
            value: switchRow.value
            changedAction: switchRow.changedAction
        }
    }
    component Title: TextTitleSmall {
        width: parent ? parent.width : 0
        color: root.fg
    }

    Flickable {
        id: flick
        objectName: "settingsFlick"
        anchors.fill: parent
        contentHeight: page.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: page
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 16

            Section {
                objectName: "reminderSettingsSection"
                width: parent.width
                title: "Zahlungsfristen & Erinnerungen"
                subtitle: "Fristen, Mahngebühr und automatischer Versand"
                icon: 0xEFD6
                blurred: true
                padding: 16

                Column {
                    objectName: "reminderReadView"
                    visible: !form.editing
                    // Hidden, it takes no room in the section.
                    height: visible ? implicitHeight : 0
                    width: parent.width
                    Title { text: "Fristen" }
                    Item { width: 1; height: 8 }
                    InvoiceSettingsReadRow {
                        objectName: "readPaymentReminderDays"
                        label: "Zahlungsziel"
                        value: form.paymentReminderDays.text + " Tage"
                        description: "Tage nach Rechnungsstellung bis zur Fälligkeit."
                    }
                    InvoiceSettingsReadRow {
                        objectName: "readDunningAfterReminderDays"
                        label: "Frist bis Mahnung"
                        value: form.dunningAfterReminderDays.text + " Tage"
                        description: "Tage nach der Zahlungserinnerung bis zur Mahnung."
                    }
                    InvoiceSettingsReadRow {
                        objectName: "readDunningDays"
                        label: "Mahnfrist"
                        value: form.dunningDays.text + " Tage"
                        description: "Tage nach der Mahnung; danach gilt die Rechnung als überfällig."
                    }
                    InvoiceSettingsReadRow {
                        objectName: "readDunningFee"
                        label: "Mahngebühr"
                        value: form.dunningFee.text + " €"
                        description: "Wird bei der Mahnung auf die Rechnung aufgeschlagen."
                    }
                    Item { width: 1; height: 24 }
                    Title { text: "Automatischer Versand" }
                    Item { width: 1; height: 8 }
                    InvoiceSettingsReadRow {
                        objectName: "readAutoSendPaymentReminders"
                        label: "Zahlungserinnerungen"
                        value: root.sendingText(form.autoSendPaymentReminders)
                        description: form.bankConnected ? "" : root.noBankText
                    }
                    InvoiceSettingsReadRow {
                        objectName: "readAutoSendDunning"
                        label: "Mahnungen"
                        value: root.sendingText(form.autoSendDunning)
                        description: form.bankConnected ? "" : root.noBankText
                    }
                    Item { width: 1; height: 24 }
                    ButtonOutlined {
                        objectName: "reminderEdit"
                        label: "Bearbeiten"
                        icon: 0xF097
                        pressAction: form.hasOffice ? function() { form.beginEdit() } : null
                    }
                }

                Column {
                    objectName: "reminderEditView"
                    visible: form.editing
                    // Hidden, it takes no room in the section.
                    height: visible ? implicitHeight : 0
                    width: parent.width
                    spacing: 24
                    Title { text: "Fristen" }
                    NumberBlock {
                        title: "Zahlungsziel"
                        description: "Tage nach Rechnungsstellung bis zur Fälligkeit."
                        unit: "Tage"
                        controller: form.paymentReminderDays
                    }
                    NumberBlock {
                        title: "Frist bis Mahnung"
                        description: "Tage nach der Zahlungserinnerung bis zur Mahnung."
                        unit: "Tage"
                        controller: form.dunningAfterReminderDays
                    }
                    NumberBlock {
                        title: "Mahnfrist"
                        description: "Tage nach der Mahnung; danach gilt die Rechnung als überfällig."
                        unit: "Tage"
                        controller: form.dunningDays
                    }
                    NumberBlock {
                        title: "Mahngebühr"
                        description: "Wird bei der Mahnung auf die Rechnung aufgeschlagen."
                        unit: "€"
                        controller: form.dunningFee
                        inputFormatters: [t => t.replace(/[^0-9,.]/g, "")]
                        validator: t => form.feeError(t)
                    }
                    Title { objectName: "editSendingTitle"; text: "Automatischer Versand" }
                    SwitchRow {
                        title: "Zahlungserinnerungen automatisch senden"
                        description: form.bankConnected ? "Erinnert Patienten nach Ablauf des Zahlungsziels automatisch per E-Mail."
                                                        : root.noBankText
                        value: form.bankConnected && form.autoSendPaymentReminders
                        changedAction: form.bankConnected ? (on => { form.autoSendPaymentReminders = on }) : null
                    }
                    SwitchRow {
                        title: "Mahnungen automatisch senden"
                        description: form.bankConnected ? "Mahnt automatisch, sobald nach der Zahlungserinnerung die „Frist bis Mahnung\" abgelaufen ist. Nicht bei fehlgeschlagenem oder über 24 h altem Konto-Import (eine Zahlung könnte sonst übersehen werden)."
                                                        : root.noBankText
                        value: form.bankConnected && form.autoSendDunning
                        changedAction: form.bankConnected ? (on => { form.autoSendDunning = on }) : null
                    }
                    InvoiceSettingsButtons {
                        saving: form.saving
                        canSave: form.hasOffice
                        cancelAction: function() { form.cancelEdit() }
                        saveAction: function() { root.save() }
                    }
                }
            }

            InvoiceNumberSettingsSection {
                id: numberSection
                width: parent.width
                office: root.office
                saveCallback: root.invoiceNumberCallback
            }
        }
    }
}
