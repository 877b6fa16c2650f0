import QtQuick
import Halvex

// "Stammdaten": first and last name, gender, e-mail and phone. Read-only outside edit mode, where a click
// on an empty field (or a double click on a filled one) enters edit mode and focuses that field. The
// fields check themselves again on every change once edited; validate() checks them all.
Section {
    id: root
    property var host: null
    readonly property var values: host ? host.pageValues : ({})
    readonly property TherapistDetailViewModel vm: host ? host.vm : null
    readonly property bool editing: !!values.editMode
    readonly property color ink: editing ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
    readonly property var enterEdit: () => { if (root.vm) root.vm.editTherapist() }

    title: "Stammdaten"
    subtitle: "Name & Kontakt"
    icon: 0xEA67
    darkSurface: !editing
    padding: 16

    // A blank first name fails with its own message; the other fields by their kind.
    function validate() {
        let ok = true
        for (const f of [firstName, lastName, email, phone]) if (!checkField(f)) ok = false
        return ok
    }
    function checkField(field) {
        if (field === firstName && firstName.text.trim() === "") {
            firstName.errorText = "Vorname ist ein Pflichtfeld"
            return false
        }
        return field.validate()
    }
    function labelOf(value) {
        for (const g of root.values.genders || []) if (g.value === value) return g.label
        return "Keine Angabe"
    }

    Column {
        width: parent.width
        spacing: 8
        FieldText {
            id: firstName
            objectName: "firstNameField"
            width: parent.width
            label: "Vorname"
            readMode: !root.editing
            editRequestAction: root.enterEdit
            controller: root.vm ? root.vm.firstName : null
            textColor: root.ink
            onPrimaryContainerStyle: root.editing
            suggestions: root.values.firstNameSuggestions || []
            onSuggestionSelected: text => { if (root.vm) root.vm.selectName(text) }
            onEdited: root.checkField(firstName)
            FocusRequestTarget { request: root.vm ? root.vm.firstNameFocus : null; target: firstName }
        }
        FieldText {
            id: lastName
            objectName: "lastNameField"
            width: parent.width
            label: "Nachname"
            readMode: !root.editing
            editRequestAction: root.enterEdit
            controller: root.vm ? root.vm.lastName : null
            textColor: root.ink
            onPrimaryContainerStyle: root.editing
            onEdited: root.checkField(lastName)
            FocusRequestTarget { request: root.vm ? root.vm.lastNameFocus : null; target: lastName }
        }
        FieldDropDown {
            objectName: "genderField"
            width: parent.width
            label: "Geschlecht"
            readMode: !root.editing
            onDark: !root.editing
            items: (root.values.genders || []).map(g => g.value)
            itemLabel: v => root.labelOf(v)
            value: root.values.gender || "notSpecified"
            changedAction: root.editing ? (v => root.vm.setGender(v)) : null
            doubleTapAction: root.enterEdit
        }
        SectionDivider { width: parent.width }
        FieldText {
            id: email
            objectName: "emailField"
            width: parent.width
            label: "E-Mail"
            isEmail: true
            keyboardType: Qt.ImhEmailCharactersOnly
            readMode: !root.editing
            editRequestAction: root.enterEdit
            controller: root.vm ? root.vm.email : null
            textColor: root.ink
            onPrimaryContainerStyle: root.editing
            onEdited: root.checkField(email)
        }
        FieldText {
            id: phone
            objectName: "phoneField"
            width: parent.width
            label: "Telefon"
            isPhone: true
            keyboardType: Qt.ImhDialableCharactersOnly
            readMode: !root.editing
            editRequestAction: root.enterEdit
            controller: root.vm ? root.vm.phone : null
            textColor: root.ink
            onPrimaryContainerStyle: root.editing
            onEdited: root.checkField(phone)
        }
    }
}
