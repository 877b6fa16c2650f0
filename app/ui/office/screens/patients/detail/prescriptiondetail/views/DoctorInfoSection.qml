import QtQuick
import Halvex

// "Arztinformationen" (the prescribing doctor): main and further doctor, the practice's phone and fax.
// A phone text that is not blank must look like a phone number.
Section {
    id: root
    property PrescriptionDetailPage model: null
    // The view model's text field and focus request; none until the page is opened.
    function ctl(name) { return model && model.opened ? model.text(name) : null }
    function focusOf(name) { return model && model.opened ? model.focusRequest(name) : null }
    readonly property bool editing: model ? model.editing : false
    readonly property var missing: model ? (model.details.missing || []) : []
    readonly property string phone: ctl("officePhone") ? ctl("officePhone").text.trim() : ""

    function validate() { return editing && editLoader.item ? editLoader.item.phoneField.validate() : true }

    title: "Arztinformationen"
    subtitle: "Verordnender Arzt"
    icon: 0xF109
    darkSurface: !editing
    padding: 16

    Column {
        width: parent.width
        visible: !root.editing
        height: visible ? implicitHeight : 0
        SectionReadField { objectName: "readDoctor"; label: "Hauptarzt"; value: root.ctl("doctor") ? root.ctl("doctor").text : ""; tapAction: () => root.model.editAndFocus("doctor") }
        SectionReadField { label: "Weiterer Arzt"; value: root.ctl("additionalDoctor") ? root.ctl("additionalDoctor").text : ""; tapAction: () => root.model.editAndFocus("additionalDoctor") }
        SectionDivider { width: parent.width }
        // Only the variant shown is made.
        Loader { width: parent.width; sourceComponent: root.phone !== "" ? phoneText : phoneEmpty }
        SectionReadField { label: "Fax"; value: root.ctl("officeFax") ? root.ctl("officeFax").text : ""; tapAction: () => root.model.editAndFocus("officeFax") }
    }
    Component {
        id: phoneText
        FieldText { objectName: "readPhone"; label: "Telefon"; readMode: true; isPhone: true; initialValue: root.phone }
    }
    Component {
        id: phoneEmpty
        SectionReadField { objectName: "readPhoneEmpty"; label: "Telefon"; value: ""; tapAction: () => root.model.editAndFocus("officePhone") }
    }
    Loader {
        id: editLoader
        width: parent.width
        active: root.editing
        sourceComponent: Column {
            width: editLoader.width
            spacing: 8
            readonly property alias phoneField: phoneInput
            FieldText {
                id: doctor; width: parent.width; label: "Hauptarzt"
                controller: root.ctl("doctor"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.missing.indexOf("doctor") >= 0
                FocusRequestTarget { request: root.focusOf("doctor"); target: doctor }
            }
            FieldText {
                id: additional; width: parent.width; label: "Weiterer Arzt"
                controller: root.ctl("additionalDoctor"); onPrimaryContainerStyle: true
                FocusRequestTarget { request: root.focusOf("additionalDoctor"); target: additional }
            }
            FieldText {
                id: phoneInput; objectName: "editPhone"; width: parent.width; label: "Telefon"; isPhone: true
                controller: root.ctl("officePhone"); onPrimaryContainerStyle: true; highlightWhenEmpty: root.missing.indexOf("doctorPhone") >= 0
                FocusRequestTarget { request: root.focusOf("officePhone"); target: phoneInput }
            }
            FieldText {
                id: fax; width: parent.width; label: "Fax"
                controller: root.ctl("officeFax"); onPrimaryContainerStyle: true
                FocusRequestTarget { request: root.focusOf("officeFax"); target: fax }
            }
        }
    }
}
