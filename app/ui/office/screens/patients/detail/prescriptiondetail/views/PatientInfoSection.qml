import QtQuick
import Halvex

// "Patienteninformationen": name, birth date and address as they stand on the prescription; while
// edited the inputs stand in rows of two, one below the other on windows narrower than 450.
Section {
    id: root
    property PrescriptionDetailPage model: null
    // The view model's text field and focus request; none until the page is opened.
    function ctl(name) { return model && model.opened ? model.text(name) : null }
    function focusOf(name) { return model && model.opened ? model.focusRequest(name) : null }
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property bool narrow: screenWidth < 450
    readonly property var p: model ? model.patientInfo : ({})
    readonly property bool editing: model ? model.editing : false
    readonly property var missing: model ? (model.details.missing || []) : []
    readonly property bool markName: missing.indexOf("patientName") >= 0
    readonly property bool markAddress: missing.indexOf("patientAddress") >= 0

    title: "Patienteninformationen"
    icon: Icons.Person
    darkSurface: !editing
    padding: 16

    Column {
        width: parent.width
        visible: !root.editing
        height: visible ? implicitHeight : 0
        SectionReadField { objectName: "readName"; label: "Name"; value: root.p.name || ""; tapAction: () => root.model.editAndFocus("lastName") }
        SectionReadField { objectName: "readBirthDate"; label: "Geburtsdatum"; value: root.p.birthDateText || ""; tapAction: () => root.model.edit() }
        SectionDivider { width: parent.width }
        // Only the variant shown is made.
        Loader {
            width: parent.width
            sourceComponent: (root.p.address || "") !== "" ? addressText : addressEmpty
        }
    }
    Component {
        id: addressText
        FieldText {
            label: "Adresse"
            readMode: true
            isAddress: true
            initialValue: root.p.address || ""
        }
    }
    Component {
        id: addressEmpty
        SectionReadField {
            objectName: "readAddress"
            label: "Adresse"
            value: ""
            tapAction: () => root.model.editAndFocus("patientStreet")
        }
    }

    Loader {
        id: editLoader
        width: parent.width
        active: root.editing
        sourceComponent: Item {
            id: form
            width: editLoader.width
            height: root.narrow ? column.height : rows.height
            FieldText {
                id: firstName; objectName: "editFirstName"; label: "Vorname"
                controller: root.ctl("firstName"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.markName
                suggestions: root.p.firstNameSuggestions || []
                onSuggestionSelected: text => root.model.selectName(text)
            }
            FieldText {
                id: lastName; objectName: "editLastName"; label: "Nachname"
                controller: root.ctl("lastName"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.markName
                FocusRequestTarget { request: root.focusOf("lastName"); target: lastName }
            }
            FieldDate {
                id: birthDate; objectName: "editBirthDate"; label: "Geburtsdatum"; isBirthday: true
                value: root.p.birthDate || null
                highlightWhenEmpty: root.missing.indexOf("birthDate") >= 0
                changedAction: v => root.model.setBirthDate(v)
            }
            FieldText {
                id: zip; objectName: "editZip"; label: "PLZ"; keyboardType: Qt.ImhDigitsOnly
                controller: root.ctl("patientZipCode"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.markAddress
            }
            FieldText {
                id: city; objectName: "editCity"; label: "Ort"
                controller: root.ctl("patientCity"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.markAddress
            }
            FieldText {
                id: street; objectName: "editStreet"; label: "Straße"
                controller: root.ctl("patientStreet"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.markAddress
                suggestions: root.p.streetSuggestions || []
                onSuggestionSelected: text => root.model.selectPatientStreet(text)
                FocusRequestTarget { request: root.focusOf("patientStreet"); target: street }
            }
            FieldText {
                id: houseNumber; objectName: "editHouseNumber"; label: "Hausnummer"
                controller: root.ctl("patientHouseNumber"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.markAddress
                FocusRequestTarget { request: root.focusOf("patientHouseNumber"); target: houseNumber }
            }
            // One below the other: Vorname, Nachname, Geburtsdatum, PLZ, Ort, Straße, Hausnummer.
            Column {
                id: column
                visible: false
                width: parent.width
            }
            Item { id: rows; width: parent.width; visible: false }
            readonly property var order: root.narrow ? [firstName, lastName, birthDate, zip, city, street, houseNumber]
                                                     : [[firstName, lastName], [zip, city], [street, houseNumber], [birthDate]]
            function place() {
                let y = 0
                if (root.narrow) {
                    for (const f of order) { f.x = 0; f.y = y; f.width = width; y += f.height + 8 }
                    column.height = Math.max(0, y - 8)
                } else {
                    for (const row of order) {
                        const w = row.length === 2 ? (width - 16) / 2 : width
                        let h = 0
                        for (let i = 0; i < row.length; ++i) {
                            row[i].x = i * (w + 16); row[i].y = y; row[i].width = w
                            h = Math.max(h, row[i].height)
                        }
                        y += h + 8
                    }
                    rows.height = Math.max(0, y - 8)
                }
            }
            onOrderChanged: Qt.callLater(place)
            onWidthChanged: Qt.callLater(place)
            Component.onCompleted: place()
        }
    }
}
