import QtQuick
import Halvex

// "Kontakt & Adresse": e-mail, phone, the address line and the family doctor (not in a one-therapist
// practice). In read mode filled contact values are read-only fields with their menus.
Section {
    id: root
    // The patient page, or another model with the same form keys and operations (the questionnaire).
    property var model: null
    readonly property var f: model ? model.form : ({})
    readonly property bool editing: model ? model.editing : false
    readonly property bool highlight: model ? model.highlight : false
    // The questionnaire checks a field once it is touched; the patient page when it saves.
    readonly property bool checksWhenTouched: model ? model.checksWhenTouched === true : false
    function ctl(name) { return model && model.opened ? model.text(name) : null }
    function focusOf(name) { return model && model.opened ? model.focusRequest(name) : null }
    function textOf(name) { const c = ctl(name); return c ? c.text : "" }
    readonly property bool contactMissing: textOf("email").trim() === "" && textOf("phone").trim() === ""
    // A stored e-mail, phone number or postcode is checked only once it is changed, so that a value
    // stored before the check existed never blocks saving the other fields.
    function checkContact(field, name, stored) {
        if (textOf(name).trim() !== "" && textOf(name).trim() === (stored || "")) {
            field.errorText = ""
            return true
        }
        return field.validate()
    }
    function validate() {
        if (!editLoader.item) return true
        const a = checkContact(editLoader.item.email, "email", f.storedEmail)
        const b = checkContact(editLoader.item.phone, "phone", f.storedPhone)
        const c = checkContact(editLoader.item.zip, "zip", f.storedZip)
        return a && b && c
    }

    title: "Kontakt & Adresse"
    subtitle: "Erreichbarkeit"
    icon: 0xE0C8
    darkSurface: !editing
    padding: 16

    Column {
        width: parent.width
        visible: !root.editing
        height: visible ? implicitHeight : 0
        // Filled contact values as read-only fields with their menus, empty ones as add hints: only
        // the variant shown is made.
        Loader {
            width: parent.width
            sourceComponent: root.textOf("email").trim() !== "" ? readEmailText : readEmail
        }
        Loader {
            width: parent.width
            sourceComponent: root.textOf("phone").trim() !== "" ? readPhoneText : readPhone
        }
        SectionDivider { width: parent.width }
        Loader {
            width: parent.width
            sourceComponent: (root.f.address || "") !== "" ? readAddressText : readAddress
        }
        SectionDivider { width: parent.width; visible: !root.f.single }
        SectionReadField {
            objectName: "readDoctor"
            visible: !root.f.single
            label: "Hausarzt"
            value: root.textOf("doctor")
            tapAction: () => root.model.editAndFocus("doctor")
        }
    }
    Component {
        id: readEmailText
        FieldText {
            objectName: "readEmailText"
            label: "E-Mail"
            readMode: true
            isEmail: true
            initialValue: root.textOf("email")
            editRequestAction: () => root.model.editAndFocus("email")
        }
    }
    Component {
        id: readEmail
        SectionReadField {
            objectName: "readEmail"
            label: "E-Mail"
            tapAction: () => root.model.editAndFocus("email")
        }
    }
    Component {
        id: readPhoneText
        FieldText {
            objectName: "readPhoneText"
            label: "Telefonnummer"
            readMode: true
            isPhone: true
            initialValue: root.textOf("phone")
            editRequestAction: () => root.model.editAndFocus("phone")
        }
    }
    Component {
        id: readPhone
        SectionReadField {
            objectName: "readPhone"
            label: "Telefonnummer"
            tapAction: () => root.model.editAndFocus("phone")
        }
    }
    Component {
        id: readAddressText
        FieldText {
            objectName: "readAddressText"
            label: "Adresse"
            readMode: true
            isAddress: true
            initialValue: root.f.address || ""
        }
    }
    Component {
        id: readAddress
        SectionReadField {
            objectName: "readAddress"
            label: "Adresse"
            tapAction: () => root.model.editAndFocus("street")
        }
    }

    Loader {
        id: editLoader
        width: parent.width
        // An unloaded Loader keeps its last size; the card ends under what is shown.
        height: item ? item.implicitHeight : 0
        active: root.editing
        sourceComponent: Column {
            width: editLoader.width
            spacing: 8
            property alias email: email
            property alias phone: phone
            property alias zip: zip
            TextBodySmall {
                width: parent.width
                text: "E-Mail oder Telefonnummer — mindestens eines von beiden"
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
            }
            FieldText {
                id: email
                objectName: "editEmail"
                property real tabOrder: 4.1
                width: parent.width
                label: "E-Mail"
                isEmail: true
                checksWhenTouched: root.checksWhenTouched
                controller: root.ctl("email")
                onPrimaryContainerStyle: true
                textColor: ThemeHelpers.onPrimaryContainer
                highlightWhenEmpty: root.highlight && root.contactMissing
                FocusRequestTarget { request: root.focusOf("email"); target: email }
            }
            FieldText {
                id: phone
                objectName: "editPhone"
                property real tabOrder: 4.2
                width: parent.width
                label: "Telefonnummer"
                isPhone: true
                checksWhenTouched: root.checksWhenTouched
                controller: root.ctl("phone")
                onPrimaryContainerStyle: true
                textColor: ThemeHelpers.onPrimaryContainer
                highlightWhenEmpty: root.highlight && root.contactMissing
                FocusRequestTarget { request: root.focusOf("phone"); target: phone }
            }
            Row {
                width: parent.width
                spacing: 16
                FieldText {
                    id: zip
                    objectName: "editZip"
                    property real tabOrder: 8
                    width: (parent.width - 16) / 2
                    label: "Postleitzahl"
                    keyboardType: Qt.ImhDigitsOnly
                    validator: (t) => FieldRules.postcodeIssue(t)
                    controller: root.ctl("zip")
                    onPrimaryContainerStyle: true
                    textColor: ThemeHelpers.onPrimaryContainer
                    highlightWhenEmpty: root.highlight
                    FocusRequestTarget { request: root.focusOf("zip"); target: zip }
                }
                FieldText {
                    objectName: "editCity"
                    property real tabOrder: 9
                    width: (parent.width - 16) / 2
                    label: "Stadt"
                    controller: root.ctl("city")
                    onPrimaryContainerStyle: true
                    textColor: ThemeHelpers.onPrimaryContainer
                    highlightWhenEmpty: root.highlight
                }
            }
            Row {
                width: parent.width
                spacing: 16
                FieldText {
                    id: street
                    objectName: "editStreet"
                    property real tabOrder: 10
                    width: (parent.width - 16) / 2
                    label: "Straße"
                    controller: root.ctl("street")
                    onPrimaryContainerStyle: true
                    textColor: ThemeHelpers.onPrimaryContainer
                    highlightWhenEmpty: root.highlight
                    suggestions: root.f.streetSuggestions || []
                    onSuggestionSelected: text => root.model.selectStreet(text)
                    FocusRequestTarget { request: root.focusOf("street"); target: street }
                }
                FieldText {
                    id: houseNumber
                    objectName: "editHouseNumber"
                    property real tabOrder: 11
                    width: (parent.width - 16) / 2
                    label: "Hausnummer"
                    controller: root.ctl("houseNumber")
                    onPrimaryContainerStyle: true
                    textColor: ThemeHelpers.onPrimaryContainer
                    highlightWhenEmpty: root.highlight
                    FocusRequestTarget { request: root.focusOf("houseNumber"); target: houseNumber }
                }
            }
            FieldText {
                id: doctor
                objectName: "editDoctor"
                property real tabOrder: 11.5
                visible: !root.f.single
                width: parent.width
                label: "Hausarzt"
                controller: root.ctl("doctor")
                onPrimaryContainerStyle: true
                textColor: ThemeHelpers.onPrimaryContainer
                FocusRequestTarget { request: root.focusOf("doctor"); target: doctor }
            }
        }
    }
}
