import QtQuick
import Halvex

// "Arztpraxisinformationen": the prescribing practice's name and address; while edited "Praxisname"
// alone, then "PLZ" | "Ort" and "Straße" | "Hausnummer", one below the other below 450.
Section {
    id: root
    property PrescriptionDetailPage model: null
    // The view model's text field and focus request; none until the page is opened.
    function ctl(name) { return model && model.opened ? model.text(name) : null }
    function focusOf(name) { return model && model.opened ? model.focusRequest(name) : null }
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property bool narrow: screenWidth < 450
    readonly property bool editing: model ? model.editing : false
    readonly property string address: model ? (model.patientInfo.officeAddress || "") : ""
    readonly property bool mark: model ? (model.details.missing || []).indexOf("doctorAddress") >= 0 : false

    title: "Arztpraxisinformationen"
    icon: 0xE0AF
    darkSurface: !editing
    padding: 16

    Column {
        width: parent.width
        visible: !root.editing
        height: visible ? implicitHeight : 0
        SectionReadField {
            objectName: "readOfficeName"
            label: "Praxisname"
            value: root.ctl("officeName") ? root.ctl("officeName").text : ""
            tapAction: () => root.model.editAndFocus("officeName")
        }
        FieldText { visible: root.address !== ""; width: parent.width; label: "Adresse"; readMode: true; isAddress: true; initialValue: root.address }
        SectionReadField {
            visible: root.address === ""
            label: "Adresse"
            value: ""
            tapAction: () => root.model.editAndFocus("officeStreet")
        }
    }
    Loader {
        id: editLoader
        width: parent.width
        active: root.editing
        sourceComponent: Column {
            width: editLoader.width
            spacing: 8
            FieldText {
                id: name; objectName: "editOfficeName"; width: parent.width; label: "Praxisname"
                controller: root.ctl("officeName"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.mark
                FocusRequestTarget { request: root.focusOf("officeName"); target: name }
            }
            Grid {
                width: parent.width
                columns: root.narrow ? 1 : 2
                columnSpacing: 16
                rowSpacing: 8
                readonly property real cell: root.narrow ? width : (width - 16) / 2
                FieldText {
                    width: parent.cell; label: "PLZ"; keyboardType: Qt.ImhDigitsOnly
                    controller: root.ctl("officeZipCode"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.mark
                }
                FieldText {
                    width: parent.cell; label: "Ort"
                    controller: root.ctl("officeCity"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.mark
                }
                FieldText {
                    id: street; width: parent.cell; label: "Straße"
                    controller: root.ctl("officeStreet"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.mark
                    suggestions: root.model ? (root.model.patientInfo.streetSuggestions || []) : []
                    onSuggestionSelected: text => root.model.selectOfficeStreet(text)
                    FocusRequestTarget { request: root.focusOf("officeStreet"); target: street }
                }
                FieldText {
                    id: houseNumber; width: parent.cell; label: "Hausnummer"
                    controller: root.ctl("officeHouseNumber"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.mark
                    FocusRequestTarget { request: root.focusOf("officeHouseNumber"); target: houseNumber }
                }
            }
        }
    }
}
