import QtQuick
import Halvex

// "GKV-Abrechnung": category, co-payment duty, urgency, frequency, interruption mark, the doctor's
// numbers, ICD-10 code, indication key and approval mark, read or (in edit mode) as the form's inputs.
Section {
    id: root
    property PrescriptionDetailPage model: null
    function ctl(name) { return model && model.opened ? model.text(name) : null }
    function focusOf(name) { return model && model.opened ? model.focusRequest(name) : null }
    function textOf(name) { return ctl(name) ? ctl(name).text : "" }
    function labelOf(options, value) {
        for (const o of options || []) if (o.value === value) return o.label
        return ""
    }
    readonly property var g: model ? model.gkv : ({})
    readonly property bool editing: model ? model.editing : false

    title: "GKV-Abrechnung"
    subtitle: "Pflichtangaben nach §302"
    icon: 0xE8B0
    darkSurface: !editing
    padding: 16

    Column {
        width: parent.width
        visible: !root.editing
        height: visible ? implicitHeight : 0
        SectionReadField { objectName: "readGkvCategory"; label: "Rezeptart"; value: root.g.categoryLabel || ""; tapAction: () => root.model.edit() }
        SectionReadField { objectName: "readGkvCoPayment"; label: "Zuzahlung"; value: root.g.coPaymentStatusLabel || ""; tapAction: () => root.model.edit() }
        SectionReadField { objectName: "readGkvUrgent"; label: "Dringlicher Behandlungsbedarf"; value: root.g.urgentLabel || "" }
        SectionReadField { objectName: "readGkvFrequency"; label: "Frequenz pro Woche"; value: root.g.frequencyLabel || ""; placeholder: "Hinzufügen (optional)"; tapAction: () => root.model.edit() }
        SectionReadField { label: "Unterbrechung (Kennbuchstabe)"; value: root.g.interruptionMarkLabel || ""; placeholder: "Hinzufügen (optional)"; tapAction: () => root.model.edit() }
        SectionDivider { width: parent.width }
        SectionReadField { objectName: "readGkvBsnr"; label: "BSNR (Betriebsstätte)"; value: root.textOf("doctorBsnr"); tapAction: () => root.model.editAndFocus("doctorBsnr") }
        SectionReadField { objectName: "readGkvLanr"; label: root.g.doctorNumberLabel || ""; value: root.textOf("doctorLanr"); tapAction: () => root.model.editAndFocus("doctorLanr") }
        SectionDivider { width: parent.width }
        SectionReadField { objectName: "readGkvIcd10"; visible: !!root.g.showIcd10; label: "ICD-10-Code"; value: root.textOf("icd10Code"); tapAction: () => root.model.editAndFocus("icd10Code") }
        SectionReadField { label: "Indikationsschlüssel"; value: root.textOf("indicationKey"); tapAction: () => root.model.edit() }
        SectionReadField { label: "Genehmigungskennzeichen"; value: root.textOf("approvalMark"); placeholder: "Hinzufügen (optional)"; tapAction: () => root.model.edit() }
    }

    Loader {
        id: editLoader
        width: parent.width
        active: root.editing
        sourceComponent: Column {
            width: editLoader.width
            spacing: 8
            FieldDropDown {
                objectName: "editGkvCategory"
                width: parent.width
                label: "Rezeptart"
                items: (root.g.categories || []).map(o => o.value)
                itemLabel: v => root.labelOf(root.g.categories, v)
                value: root.g.category || null
                changedAction: v => root.model.setGkvCategory(v)
            }
            FieldDropDown {
                objectName: "editGkvCoPayment"
                width: parent.width
                label: "Zuzahlung"
                items: (root.g.coPaymentStatuses || []).map(o => o.value)
                itemLabel: v => root.labelOf(root.g.coPaymentStatuses, v)
                value: root.g.coPaymentStatus || null
                changedAction: v => root.model.setGkvCoPaymentStatus(v)
            }
            FieldDropDown {
                objectName: "editGkvUrgent"
                width: parent.width
                label: "Dringlicher Behandlungsbedarf"
                items: [false, true]
                itemLabel: v => v ? "Ja — Beginn binnen 14 Tagen" : "Nein"
                value: !!root.g.urgent
                changedAction: v => root.model.setGkvUrgent(!!v)
            }
            Row {
                width: parent.width
                spacing: 8
                FieldText {
                    objectName: "editGkvFrequencyMin"
                    width: (parent.width - 8) / 2
                    label: "Frequenz pro Woche"
                    hint: "Hinzufügen"
                    controller: root.ctl("frequencyPerWeekMin")
                    keyboardType: Qt.ImhDigitsOnly
                    inputFormatters: [t => t.replace(/[^0-9]/g, "")]
                    onPrimaryContainerStyle: true
                }
                FieldText {
                    objectName: "editGkvFrequencyMax"
                    width: (parent.width - 8) / 2
                    label: "bis (bei Spanne)"
                    hint: "Hinzufügen"
                    controller: root.ctl("frequencyPerWeekMax")
                    keyboardType: Qt.ImhDigitsOnly
                    inputFormatters: [t => t.replace(/[^0-9]/g, "")]
                    onPrimaryContainerStyle: true
                }
            }
            FieldDropDown {
                objectName: "editGkvMark"
                width: parent.width
                label: "Unterbrechung (Kennbuchstabe)"
                items: (root.g.interruptionMarks || []).map(o => o.value)
                itemLabel: v => root.labelOf(root.g.interruptionMarks, v)
                value: root.g.interruptionMark || ""
                changedAction: v => root.model.setGkvInterruptionMark(v || "")
            }
            FieldText {
                id: bsnr; objectName: "editGkvBsnr"; width: parent.width; label: "BSNR (Betriebsstätte)"; hint: "Hinzufügen"
                controller: root.ctl("doctorBsnr"); onPrimaryContainerStyle: true
                FocusRequestTarget { request: root.focusOf("doctorBsnr"); target: bsnr }
            }
            FieldText {
                id: lanr; objectName: "editGkvLanr"; width: parent.width; label: root.g.doctorNumberLabel || ""; hint: "Hinzufügen"
                controller: root.ctl("doctorLanr"); onPrimaryContainerStyle: true
                FocusRequestTarget { request: root.focusOf("doctorLanr"); target: lanr }
            }
            FieldText {
                id: icd; objectName: "editGkvIcd10"; visible: !!root.g.showIcd10; width: parent.width; label: "ICD-10-Code"; hint: "Hinzufügen"
                controller: root.ctl("icd10Code"); onPrimaryContainerStyle: true
                FocusRequestTarget { request: root.focusOf("icd10Code"); target: icd }
            }
            FieldText {
                width: parent.width; label: "Indikationsschlüssel"; hint: "Hinzufügen"
                controller: root.ctl("indicationKey"); onPrimaryContainerStyle: true
            }
            FieldText {
                width: parent.width; label: "Genehmigungskennzeichen (optional)"; hint: "Hinzufügen"
                controller: root.ctl("approvalMark"); onPrimaryContainerStyle: true
            }
        }
    }
}
