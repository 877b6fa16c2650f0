import QtQuick
import Halvex

// "Versicherung": how the patient is insured, the insurer, the number (not for private), Beihilfe (for
// private), the co-payment exemption (statutory, when offered) and the insured person.
Section {
    id: root
    // The patient page, or another model with the same form keys and operations (the questionnaire).
    property var model: null
    readonly property var f: model ? model.form : ({})
    readonly property bool editing: model ? model.editing : false
    readonly property bool highlight: model ? model.highlight : false
    readonly property var yesNo: [false, true]
    function ctl(name) { return model && model.opened ? model.text(name) : null }
    function focusOf(name) { return model && model.opened ? model.focusRequest(name) : null }
    function textOf(name) { const c = ctl(name); return c ? c.text : "" }
    function labelOf(options, v) {
        for (const o of options || []) if (o.value === v) return o.label
        return ""
    }
    function validate() { return true }

    title: "Versicherung"
    subtitle: "Abrechnungsrelevant"
    icon: 0xE9E0
    darkSurface: !editing
    padding: 16

    Column {
        width: parent.width
        visible: !root.editing
        height: visible ? implicitHeight : 0
        SectionReadField {
            objectName: "readInsuranceType"
            label: "Versichert"
            value: root.f.insuranceTypeLabel || ""
            tapAction: () => root.model.edit()
        }
        SectionDivider { width: parent.width }
        SectionReadField {
            objectName: "readInsuranceCompany"
            label: "Versicherung"
            value: root.textOf("insuranceCompany")
            tapAction: () => root.model.editAndFocus("insuranceCompany")
        }
        SectionReadField {
            objectName: "readInsuranceNumber"
            visible: !root.f.isPrivate
            label: "Versichertennummer"
            value: root.textOf("insuranceNumber")
            tapAction: () => root.model.editAndFocus("insuranceNumber")
        }
        SectionReadField {
            objectName: "readBeihilfe"
            visible: !!root.f.isPrivate
            label: "Beihilfe"
            value: root.f.beihilfe ? "Ja" : "Nein"
        }
        SectionReadField {
            objectName: "readCoPayment"
            visible: !!root.f.showCoPayment
            label: "Zuzahlungsbefreit"
            value: root.f.coPaymentExempt ? "Ja" : "Nein"
        }
        SectionReadField {
            objectName: "readCoPaymentUntil"
            visible: !!root.f.showCoPayment && !!root.f.coPaymentExempt
            label: "Befreiung gültig bis"
            value: root.f.coPaymentExemptUntilText || ""
            placeholder: "Hinzufügen (optional)"
            tapAction: () => root.model.edit()
        }
        SectionReadField {
            objectName: "readInsuredPerson"
            visible: root.textOf("insuredPerson") !== ""
            label: "Versicherter (falls abweichend)"
            value: root.textOf("insuredPerson")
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
            FieldDropDown {
                objectName: "editInsuranceType"
                property real tabOrder: 15
                width: parent.width
                label: "Versichert"
                items: (root.f.insuranceTypes || []).map(o => o.value)
                itemLabel: v => root.labelOf(root.f.insuranceTypes, v)
                value: root.f.insuranceType ? root.f.insuranceType : null
                changedAction: v => root.model.setInsuranceType(v)
            }
            SectionDivider { width: parent.width }
            FieldText {
                id: company
                objectName: "editInsuranceCompany"
                property real tabOrder: 16
                width: parent.width
                label: "Versicherung"
                controller: root.ctl("insuranceCompany")
                onPrimaryContainerStyle: true
                textColor: ThemeHelpers.onPrimaryContainer
                highlightWhenEmpty: root.highlight
                suggestions: root.f.insuranceSuggestions || []
                onSuggestionSelected: root.model.insuranceSelected()
                FocusRequestTarget { request: root.focusOf("insuranceCompany"); target: company }
            }
            FieldText {
                id: number
                objectName: "editInsuranceNumber"
                property real tabOrder: 17
                visible: !root.f.isPrivate
                width: parent.width
                label: "Versichertennummer"
                controller: root.ctl("insuranceNumber")
                onPrimaryContainerStyle: true
                textColor: ThemeHelpers.onPrimaryContainer
                highlightWhenEmpty: root.highlight
                FocusRequestTarget { request: root.focusOf("insuranceNumber"); target: number }
            }
            FieldDropDown {
                objectName: "editBeihilfe"
                property real tabOrder: 17.2
                visible: !!root.f.isPrivate
                width: parent.width
                label: "Beihilfe"
                items: root.yesNo
                itemLabel: v => v ? "Ja" : "Nein"
                value: !!root.f.beihilfe
                changedAction: v => root.model.setBeihilfe(!!v)
            }
            FieldDropDown {
                objectName: "editCoPayment"
                property real tabOrder: 17.3
                visible: !!root.f.showCoPayment
                width: parent.width
                label: "Zuzahlungsbefreit"
                items: root.yesNo
                itemLabel: v => v ? "Ja" : "Nein"
                value: !!root.f.coPaymentExempt
                changedAction: v => root.model.setCoPaymentExempt(!!v)
            }
            FieldDate {
                objectName: "editCoPaymentUntil"
                property real tabOrder: 17.4
                visible: !!root.f.showCoPayment && !!root.f.coPaymentExempt
                width: parent.width
                label: "Befreiung gültig bis"
                value: root.f.coPaymentExemptUntil || null
                latestDate: new Date(2100, 0, 1)
                changedAction: v => root.model.setCoPaymentExemptUntil(v)
            }
            FieldText {
                objectName: "editInsuredPerson"
                property real tabOrder: 17.5
                width: parent.width
                label: "Versicherter (falls abweichend)"
                controller: root.ctl("insuredPerson")
                onPrimaryContainerStyle: true
                textColor: ThemeHelpers.onPrimaryContainer
            }
        }
    }
}
