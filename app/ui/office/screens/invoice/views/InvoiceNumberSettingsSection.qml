import QtQuick
import Halvex

// "Rechnungsnummer": the counter from which the next public invoice number is formed, read with an
// example number, or edited. Only a counter above the current one is saved; the field says why another
// one is not.
Section {
    id: root
    objectName: "invoiceNumberSettingsSection"
    // The practice record (the view model's officeRecord), or null.
    property var office: null
    // function(counter) → true when stored, or a thenable of it.
    property var saveCallback: null
    readonly property alias form: form
    readonly property color fg: ThemeHelpers.onPrimary

    function save() {
        const counter = form.beginSave()
        if (counter === null || counter === undefined) return
        runner.run(form, root.saveCallback, counter)
    }

    InvoiceNumberSettingsForm {
        id: form
        office: root.office
    }
    InvoiceSettingsSaveRunner { id: runner }

    title: "Rechnungsnummer"
    subtitle: "Nummernreihe beim Umstieg fortsetzen"
    icon: 0xE9EF
    blurred: true
    padding: 16

    Column {
        width: parent.width
        TextBodySmall {
            width: parent.width
            text: "Die Nummer entsteht aus Jahr, Monat und einem praxisweiten Zähler, der über den Monatswechsel weiterläuft. Vergeben wird sie erst beim Stellen der Rechnung."
            color: ThemeHelpers.withAlpha(root.fg, 0.7)
        }
        Item { width: 1; height: 16 }

        Column {
            objectName: "invoiceNumberRead"
            visible: !form.editing
            // Hidden, it takes no room in the section.
            height: visible ? implicitHeight : 0
            width: parent.width
            Item {
                width: parent.width
                height: Math.max(readTexts.implicitHeight, counterText.implicitHeight)
                Column {
                    id: readTexts
                    width: parent.width - counterText.width - 16
                    spacing: 2
                    TextBodyMedium {
                        width: parent.width
                        text: "Nächste Rechnungsnummer"
                        color: root.fg
                    }
                    TextBodySmall {
                        objectName: "invoiceNumberExample"
                        width: parent.width
                        text: "Beispiel: " + form.exampleNumber
                        color: ThemeHelpers.withAlpha(root.fg, 0.7)
                    }
                }
                TextBodyMedium {
                    id: counterText
                    objectName: "invoiceNumberCounter"
                    anchors.right: parent.right
                    text: String(form.currentCounter)
                    color: root.fg
                    fontWeight: Font.DemiBold
                }
            }
            Item { width: 1; height: 24 }
            ButtonOutlined {
                objectName: "invoiceNumberEdit"
                label: "Bearbeiten"
                icon: 0xF097
                pressAction: form.hasOffice ? function() { form.beginEdit() } : null
            }
        }

        Column {
            objectName: "invoiceNumberEditView"
            visible: form.editing
            // Hidden, it takes no room in the section.
            height: visible ? implicitHeight : 0
            width: parent.width
            TextTitleSmall {
                width: parent.width
                text: "Nächste Rechnungsnummer"
                color: root.fg
            }
            Item { width: 1; height: 4 }
            TextBodySmall {
                width: parent.width
                text: "Nur der Zähler hinter dem Bindestrich. Kleinere Werte als der aktuelle Stand werden nicht übernommen — die Reihe darf keine Nummer doppelt vergeben."
                color: ThemeHelpers.withAlpha(root.fg, 0.7)
            }
            Item { width: 1; height: 8 }
            FieldText {
                objectName: "invoiceNumberField"
                width: 220
                label: "Zähler"
                controller: form.counter
                keyboardType: Qt.ImhDigitsOnly
                inputFormatters: [t => t.replace(/[^0-9]/g, "")]
                errorText: form.refusal
            }
            Item { width: 1; height: 24 }
            InvoiceSettingsButtons {
                saving: form.saving
                canSave: form.hasOffice
                cancelAction: function() { form.cancelEdit() }
                saveAction: function() { root.save() }
            }
        }
    }
}
