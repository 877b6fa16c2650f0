import QtQuick
import Halvex

// "Rechnung": the total (selectable), the number, the invoice date and, when one is due, the date of
// the next step.
Section {
    id: root
    objectName: "invoiceInfoSection"
    property InvoiceDetailPage page: null
    readonly property var info: page && page.page.info ? page.page.info : ({})

    title: "Rechnung"
    subtitle: "Rechnungsdaten"
    icon: 0xEF6E
    padding: 16

    Column {
        width: parent.width
        spacing: 4
        TextBodySmall {
            x: 8
            text: "Betrag"
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
        }
        TextEdit {
            objectName: "invoiceTotal"
            x: 8
            width: parent.width - 16
            readOnly: true
            selectByMouse: true
            text: root.info.total || ""
            color: ThemeHelpers.onPrimary
            font: ThemeHelpers.styledFont(ThemeHelpers.titleLarge)
        }
        FieldText { objectName: "invoiceNumberField"; width: parent.width; label: "Rechnungsnummer"; readMode: true; initialValue: root.info.number || "" }
        FieldText { objectName: "invoiceDateField"; width: parent.width; label: "Rechnungsdatum"; readMode: true; initialValue: root.info.date || "" }
        FieldText {
            objectName: "invoiceDueField"
            visible: !!root.info.dueLabel
            width: parent.width
            label: root.info.dueLabel || ""
            readMode: true
            initialValue: root.info.dueDate || ""
        }
    }
}
