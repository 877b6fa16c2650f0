import QtQuick
import Halvex

// "Rezeptdetails": therapy type, form, date, count, insurance, findings, the accident data and the
// follow-up switch, as read fields or (in edit mode) as the form's inputs.
Section {
    id: root
    property PrescriptionDetailPage model: null
    // The view model's text field and focus request; none until the page is opened.
    function ctl(name) { return model && model.opened ? model.text(name) : null }
    function focusOf(name) { return model && model.opened ? model.focusRequest(name) : null }
    readonly property var d: model ? model.details : ({})
    readonly property bool editing: model ? model.editing : false
    readonly property var missing: d.missing || []
    readonly property color fieldText: editing ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary

    function labelOf(options, value) {
        for (const o of options || []) if (o.value === value) return o.label
        return ""
    }
    function validate() { return editing && countField.item ? countField.item.validate() : true }

    title: "Rezeptdetails"
    icon: 0xE873
    darkSurface: !editing
    padding: 16

    Column {
        width: parent.width
        spacing: 0
        visible: !root.editing
        height: visible ? implicitHeight : 0
        SectionReadField { visible: !!root.d.showsTherapyChoice; label: "Rezepttyp"; value: root.d.therapyTypeLabel || ""; tapAction: () => root.model.edit() }
        SectionReadField { objectName: "readFormType"; label: "Rezeptart"; value: root.d.formTypeLabel || ""; tapAction: () => root.model.edit() }
        SectionReadField { objectName: "readDate"; label: "Datum"; value: root.d.dateText || ""; tapAction: () => root.model.edit() }
        SectionReadField {
            objectName: "readCount"
            label: "Anzahl Termine"
            value: root.ctl("numberOfAppointments") ? root.ctl("numberOfAppointments").text : ""
            tapAction: () => root.model.editAndFocus("numberOfAppointments")
        }
        SectionDivider { width: parent.width }
        SectionReadField { label: "Versichert"; value: root.d.insuranceTypeLabel || ""; tapAction: () => root.model.edit() }
        SectionReadField {
            objectName: "readInsurance"
            label: "Versicherung"
            value: root.ctl("insuranceCompany") ? root.ctl("insuranceCompany").text : ""
            tapAction: () => root.model.editAndFocus("insuranceCompany")
        }
        SectionReadField {
            objectName: "readDiagnosis"
            label: "Befund"
            value: root.ctl("diagnosis") ? root.ctl("diagnosis").text : ""
            tapAction: () => root.model.editAndFocus("diagnosis")
        }
        SectionDivider { width: parent.width; visible: !!root.d.showAccidentFields }
        SectionReadField { visible: !!root.d.showAccidentFields; label: "Unfalltag"; value: root.d.accidentDateText || ""; tapAction: () => root.model.edit() }
        SectionReadField {
            visible: !!root.d.showAccidentFields
            label: "Aktenzeichen"
            value: root.ctl("caseNumber") ? root.ctl("caseNumber").text : ""
            tapAction: () => root.model.edit()
        }
        SectionDivider { width: parent.width }
        SectionReadField { objectName: "readFollowUp"; label: "Folgerezept"; value: root.d.isFollowUp ? "Ja" : "Nein" }
    }

    Loader {
        id: editLoader
        width: parent.width
        active: root.editing
        sourceComponent: Column {
            width: editLoader.width
            spacing: 8
            FieldDropDown {
                visible: !!root.d.showsTherapyChoice
                width: parent.width
                label: "Rezepttyp"
                items: (root.d.therapyTypes || []).map(o => o.value)
                itemLabel: v => root.labelOf(root.d.therapyTypes, v)
                value: root.d.therapyType || null
                changedAction: v => root.model.setTherapyType(v)
            }
            FieldDropDown {
                objectName: "editFormType"
                width: parent.width
                label: "Rezeptart"
                items: (root.d.formTypes || []).map(o => o.value)
                itemLabel: v => root.labelOf(root.d.formTypes, v)
                value: root.d.formType || null
                changedAction: v => root.model.setFormType(v)
            }
            TextBodySmall {
                objectName: "formHint"
                visible: (root.d.formHint || "") !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                color: root.fieldText
                text: root.d.formHint || ""
            }
            FieldDate {
                objectName: "editDate"
                width: parent.width
                label: "Datum"
                value: root.d.date || null
                highlightWhenEmpty: root.missing.indexOf("date") >= 0
                changedAction: v => root.model.setDate(v)
            }
            Row {
                width: parent.width
                spacing: 8
                FieldText {
                    id: count
                    objectName: "editCount"
                    width: parent.width - (countInfo.visible ? countInfo.width + 8 : 0)
                    label: "Anzahl Termine"
                    controller: root.ctl("numberOfAppointments")
                    keyboardType: Qt.ImhDigitsOnly
                    inputFormatters: [t => t.replace(/[^0-9]/g, "")]
                    required: true
                    onPrimaryContainerStyle: true
                    highlightWhenEmpty: root.missing.indexOf("numberOfAppointments") >= 0
                    validator: t => {
                        const n = Number(String(t).trim())
                        return String(t).trim() === "" || !Number.isInteger(n) || n < 1 ? "Bitte Anzahl Termine angeben" : ""
                    }
                    FocusRequestTarget { request: root.focusOf("numberOfAppointments"); target: count }
                }
                TooltipDefault {
                    id: countInfo
                    objectName: "countInfo"
                    visible: (root.d.countTooltip || "") !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    message: root.d.countTooltip || ""
                    VamorIcon { codePoint: Icons.Info; size: 22; color: ThemeHelpers.error }
                }
            }
            FieldDropDown {
                width: parent.width
                label: "Versichert"
                items: (root.d.insuranceTypes || []).map(o => o.value)
                itemLabel: v => root.labelOf(root.d.insuranceTypes, v)
                value: root.d.insuranceType || null
                highlightWhenEmpty: root.missing.indexOf("insuranceType") >= 0
                changedAction: v => root.model.setInsuranceType(v)
            }
            FieldText {
                id: insurance
                width: parent.width
                label: "Versicherung"
                controller: root.ctl("insuranceCompany")
                suggestions: root.d.insuranceSuggestions || []
                onPrimaryContainerStyle: true
                highlightWhenEmpty: root.missing.indexOf("insuranceCompany") >= 0
                FocusRequestTarget { request: root.focusOf("insuranceCompany"); target: insurance }
            }
            FieldDropDown {
                objectName: "editAccidentInsurer"
                visible: !!root.d.showAccidentInsurer
                width: parent.width
                label: "Berufsgenossenschaft"
                items: (root.d.accidentInsurers || []).map(o => o.value)
                itemLabel: v => root.labelOf(root.d.accidentInsurers, v)
                value: root.d.accidentInsurer === undefined ? 0 : root.d.accidentInsurer
                changedAction: v => root.model.setAccidentInsurer(v)
            }
            FieldText {
                id: diagnosis
                width: parent.width
                label: "Befund"
                controller: root.ctl("diagnosis")
                onPrimaryContainerStyle: true
                highlightWhenEmpty: root.missing.indexOf("diagnosis") >= 0
                FocusRequestTarget { request: root.focusOf("diagnosis"); target: diagnosis }
            }
            FieldDate {
                objectName: "editAccidentDate"
                visible: !!root.d.showAccidentFields
                width: parent.width
                label: "Unfalltag"
                value: root.d.accidentDate || null
                changedAction: v => root.model.setAccidentDate(v)
            }
            FieldText {
                objectName: "editCaseNumber"
                visible: !!root.d.showAccidentFields
                width: parent.width
                label: "Aktenzeichen (Unfallversicherungsträger)"
                controller: root.ctl("caseNumber")
                onPrimaryContainerStyle: true
            }
            SectionDivider { width: parent.width; onWhiteCard: true }
            Item {
                width: parent.width
                height: Math.max(followUpTexts.height, followUp.height)
                Column {
                    id: followUpTexts
                    width: parent.width - followUp.width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    TextBodyLarge { text: "Folgerezept"; color: root.fieldText }
                    TextBodySmall { text: "Ohne erneuten Anamnesebogen"; color: root.fieldText; opacity: 0.8 }
                }
                SwitchDefault {
                    id: followUp
                    objectName: "editFollowUp"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    value: !!root.d.isFollowUp
                    changedAction: v => root.model.setFollowUp(v)
                }
            }
        }
    }
    readonly property alias countField: countFieldFinder
    QtObject {
        id: countFieldFinder
        readonly property var item: editLoader.item ? root.findCount(editLoader.item) : null
    }
    function findCount(item) {
        if (item.objectName === "editCount") return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findCount(item.children[i])
            if (found) return found
        }
        return null
    }
}
