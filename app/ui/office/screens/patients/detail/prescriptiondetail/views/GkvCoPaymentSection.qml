import QtQuick
import Halvex

// "Zuzahlung": the expected and collected amounts, the receipt, the payment request and the documented
// collection attempts, with collecting, the payment request and the failed-collection form.
Section {
    id: root
    property PrescriptionDetailPage model: null
    readonly property var g: model ? model.gkv : ({})

    title: "Zuzahlung"
    subtitle: "Fällig am Tag der ersten Behandlung"
    icon: 0xE227
    color: root.g.collected ? "#06675F" : "transparent"
    padding: 16

    TextController { id: amountInput }
    TextController { id: noteInput }

    function showCollectDialog() {
        amountInput.text = root.g.expectedInput || ""
        DialogHost.showDialog("DialogAlert", {
            title: "Zuzahlung kassieren",
            message: "Die gesamte Zuzahlung der Verordnung (10 % der Heilmittelkosten + 10 EUR) ist am Tag der ersten Behandlung fällig. Beim Kassieren wird die Quittung gedruckt und beim Patienten abgelegt.",
            maximumWidth: 380,
            inputLabel: "Betrag in EUR",
            inputController: amountInput,
            inputValidator: text => root.model.coPaymentAmountError(text),
            confirmLabel: "Kassieren & Quittung",
            confirmIcon: Icons.Print,
            cancelLabel: "Abbrechen",
            confirmAction: () => root.model.collectCoPayment(amountInput.text)
        })
    }
    function showAttemptDialog() {
        noteInput.text = ""
        DialogHost.showDialog("DialogAlert", {
            title: "Einzugsversuch dokumentieren",
            message: "Für den Vordruck „Erfolgloser Einzug der Zuzahlung\" (§ 43c Abs. 1 SGB V) werden bis zu 3 Einzugsversuche mit Datum und Vermerk festgehalten.",
            maximumWidth: 380,
            inputLabel: "Vermerk",
            inputHint: "z. B. Patient weigert sich, die Zuzahlung zu leisten",
            inputController: noteInput,
            confirmLabel: "Speichern",
            cancelLabel: "Abbrechen",
            confirmAction: () => root.model.addCoPaymentAttempt(noteInput.text)
        })
    }

    Column {
        width: parent.width
        spacing: 12
        Column {
            width: parent.width
            spacing: 6
            Repeater {
                model: root.g.coPaymentRows || []
                delegate: Row {
                    objectName: "coPaymentRow"
                    required property var modelData
                    width: parent ? parent.width : 0
                    spacing: 12
                    TextBodyMedium {
                        width: Math.min(170, parent.width * 0.45)
                        font.bold: true
                        wrapMode: Text.WordWrap
                        color: ThemeHelpers.onPrimary
                        text: modelData.label
                    }
                    TextBodyMedium {
                        width: parent.width - Math.min(170, parent.width * 0.45) - 12
                        wrapMode: Text.WordWrap
                        color: ThemeHelpers.onPrimary
                        text: modelData.value
                    }
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            ButtonOutlined {
                objectName: "collectCoPaymentButton"
                label: root.g.collectLabel || "Kassieren"
                icon: 0xEF63
                pressAction: () => root.showCollectDialog()
            }
            ButtonOutlined {
                objectName: "coPaymentReminderButton"
                visible: !!root.g.showReminder
                enabled: !!root.g.hasExpected
                label: root.g.reminderLabel || ""
                icon: Icons.Print
                pressAction: () => root.model.printCoPaymentReminder()
            }
            ButtonOutlined {
                objectName: "coPaymentAttemptButton"
                visible: !!root.g.showAttempt
                label: "Einzugsversuch dokumentieren"
                icon: Icons.Edit
                pressAction: () => root.showAttemptDialog()
            }
            ButtonOutlined {
                objectName: "coPaymentFailedFormButton"
                visible: !!root.g.showFailedForm
                enabled: !!root.g.hasExpected
                label: "Vordruck „Erfolgloser Einzug\" drucken"
                icon: Icons.Print
                pressAction: () => root.model.printCoPaymentFailedForm()
            }
        }
    }
}
