import QtQuick
import QtQuick.Layouts
import Halvex

// The editor of one accident insurer (none: a new one). "Speichern" hands the typed texts to the save
// action and closes once they are stored; a failed save leaves the dialog open with the input (the view
// model's toast tells why). Saving needs a name and waits for a running save.
DialogAlertContent {
    id: root
    objectName: "accidentInsurerDialog"
    // The insurer's texts as the list row has them ({name, ik, street, …}); null: a new one.
    property var insurer: null
    property var insurerId: null
    property var viewModel: null
    readonly property bool creating: insurer === null || insurer === undefined
    readonly property var fieldKeys: ["name", "ik", "street", "houseNumber", "zip", "city", "email"]
    readonly property TextController name: TextController { text: root.initial("name") }
    readonly property TextController ik: TextController { text: root.initial("ik") }
    readonly property TextController street: TextController { text: root.initial("street") }
    readonly property TextController houseNumber: TextController { text: root.initial("houseNumber") }
    readonly property TextController zip: TextController { text: root.initial("zip") }
    readonly property TextController city: TextController { text: root.initial("city") }
    readonly property TextController email: TextController { text: root.initial("email") }

    function initial(key) { return root.creating ? "" : (root.insurer[key] || "") }
    function fields() {
        const out = {}
        for (const key of fieldKeys) out[key] = root[key].text
        return out
    }
    function loaded() {
        const out = {}
        if (!root.creating) for (const key of fieldKeys) out[key] = root.insurer[key] || ""
        return out
    }
    function submit() {
        if (!viewModel || confirmDisabledHint !== "") return
        const vm = viewModel
        vm.saveFields(creating ? null : insurerId, fields(), loaded()).then(stored => { if (stored) root.close() })
    }

    title: creating ? "Berufsgenossenschaft erstellen" : "Berufsgenossenschaft bearbeiten"
    confirmLabel: "Speichern"
    closeOnAction: false
    cancelAction: () => root.close()
    confirmAction: () => root.submit()
    confirmDisabledHint: name.text.trim() === "" ? "Bitte einen Namen eingeben."
                         : viewModel && viewModel.saving ? "Wird gespeichert …" : ""

    content: ColumnLayout {
        spacing: 8
        FieldText {
            objectName: "insurerName"
            Layout.fillWidth: true
            label: "Name"
            textColor: ThemeHelpers.onPrimary
            controller: root.name
            autofocus: true
            onSubmitted: root.submit()
        }
        FieldText {
            objectName: "insurerIk"
            Layout.fillWidth: true
            label: "Institutionskennzeichen (IK)"
            textColor: ThemeHelpers.onPrimary
            controller: root.ik
            keyboardType: Qt.ImhDigitsOnly
        }
        Row {
            id: streetRow
            Layout.fillWidth: true
            spacing: 8
            FieldText {
                objectName: "insurerStreet"
                width: (streetRow.width - 8) * 3 / 4
                label: "Straße"
                textColor: ThemeHelpers.onPrimary
                controller: root.street
            }
            FieldText {
                objectName: "insurerHouseNumber"
                width: (streetRow.width - 8) / 4
                label: "Nr."
                textColor: ThemeHelpers.onPrimary
                controller: root.houseNumber
            }
        }
        Row {
            id: cityRow
            Layout.fillWidth: true
            spacing: 8
            FieldText {
                objectName: "insurerZip"
                width: (cityRow.width - 8) / 3
                label: "PLZ"
                textColor: ThemeHelpers.onPrimary
                controller: root.zip
                keyboardType: Qt.ImhDigitsOnly
            }
            FieldText {
                objectName: "insurerCity"
                width: (cityRow.width - 8) * 2 / 3
                label: "Ort"
                textColor: ThemeHelpers.onPrimary
                controller: root.city
            }
        }
        FieldText {
            objectName: "insurerEmail"
            Layout.fillWidth: true
            label: "E-Mail (Rechnungsversand)"
            textColor: ThemeHelpers.onPrimary
            controller: root.email
            keyboardType: Qt.ImhEmailCharactersOnly
            isEmail: true
        }
    }
}
