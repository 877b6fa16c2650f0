import QtQuick
import QtQuick.Layouts
import Halvex

// "Posten erstellen" / "Posten bearbeiten": description, quantity and unit price of one invoice line.
// Tab moves between the fields and Enter takes the line (Shift+Enter breaks the description's line).
// The fields show their errors once edited or after "Übernehmen"; "Übernehmen" closes with
// {description, quantity, unitPriceCents} when all are valid, "Abbrechen" without a result.
DialogAlertContent {
    id: root
    objectName: "invoiceItemDialog"
    // {isNew, description, quantity, unitPrice}: the view model's dialogValues().
    property var draft: ({ isNew: true, description: "", quantity: "1", unitPrice: "" })
    // text → cents (0 for no amount); text → "Ungültiger Betrag" or "".
    property var parseEuroToCents: text => 0
    property var euroInputError: text => ""
    property bool submitted: false

    readonly property TextController description: TextController { text: root.draft.description || "" }
    readonly property TextController quantity: TextController { text: root.draft.quantity || "1" }
    readonly property TextController unitPrice: TextController { text: root.draft.unitPrice || "" }
    property bool descriptionTouched: false
    property bool quantityTouched: false
    property bool unitPriceTouched: false
    Connections { target: root.description; function onTextChanged() { root.descriptionTouched = true } }
    Connections { target: root.quantity; function onTextChanged() { root.quantityTouched = true } }
    Connections { target: root.unitPrice; function onTextChanged() { root.unitPriceTouched = true } }

    readonly property string descriptionError: description.text.trim() === "" ? "Bitte eine Beschreibung eingeben." : ""
    readonly property string quantityError: {
        const t = quantity.text.trim()
        return /^[0-9]+$/.test(t) && parseInt(t, 10) >= 1 ? "" : "Mindestens 1"
    }
    readonly property string unitPriceError: euroInputError(unitPrice.text)

    function result() {
        const q = parseInt(quantity.text.trim(), 10)
        return {
            description: description.text.trim(),
            quantity: isNaN(q) ? 1 : q,
            unitPriceCents: parseEuroToCents(unitPrice.text.trim())
        }
    }
    function confirm() {
        submitted = true
        if (descriptionError !== "" || quantityError !== "" || unitPriceError !== "") return false
        DialogHost.closeDialogOf(root, result(), true)
        return true
    }

    title: draft.isNew ? "Posten erstellen" : "Posten bearbeiten"
    confirmLabel: "Übernehmen"
    confirmIcon: 0xE668
    cancelLabel: "Abbrechen"
    closeOnAction: false
    confirmAction: function() { root.confirm() }
    cancelAction: function() { root.close() }

    content: Section {
        darkSurface: true
        padding: 12
        ColumnLayout {
            width: parent.width
            spacing: 12
            FieldText {
                objectName: "itemDescription"
                Layout.fillWidth: true
                label: "Beschreibung"
                controller: root.description
                multiline: true
                formKeys: true
                autofocus: true
                onSubmitted: root.confirm()
                textColor: ThemeHelpers.onPrimary
                errorText: root.submitted || root.descriptionTouched ? root.descriptionError : ""
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                FieldText {
                    objectName: "itemQuantity"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: "Anzahl"
                    controller: root.quantity
                    keyboardType: Qt.ImhDigitsOnly
                    textColor: ThemeHelpers.onPrimary
                    inputFormatters: [t => t.replace(/[^0-9]/g, "")]
                    errorText: root.submitted || root.quantityTouched ? root.quantityError : ""
                    onSubmitted: root.confirm()
                }
                FieldText {
                    objectName: "itemUnitPrice"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: "Einzelpreis (€)"
                    controller: root.unitPrice
                    keyboardType: Qt.ImhFormattedNumbersOnly
                    textColor: ThemeHelpers.onPrimary
                    errorText: root.submitted || root.unitPriceTouched ? root.unitPriceError : ""
                    onSubmitted: root.confirm()
                }
            }
        }
    }
}
