import QtQuick
import Halvex

// "Übersicht": the appointment at a glance as cards in one to three columns (from 700 and 1100 px):
// hints with their one-click actions, appointment, prescription, treatment, patient, consents,
// anamnesis, note and administration. Every change goes through an action of the page.
Column {
    id: root
    objectName: "overviewTab"
    property AppointmentDetailPage model: null
    // function(target, forward): the move to another appointment through the switcher.
    property var navigateAction: null
    readonly property var ov: model ? model.overview : ({})
    readonly property int columns: width >= 1100 ? 3 : width >= 700 ? 2 : 1
    readonly property bool deleted: !!ov.patientDeleted
    readonly property color cardColor: deleted ? ThemeHelpers.error : "transparent"
    readonly property alias grid: grid

    spacing: 16

    function run(action) { root.model.trigger(action) }
    function toneColor(tone) {
        return tone === "green" ? "#318843" : tone === "error" ? ThemeHelpers.error : "#008EA8"
    }

    TextDisplayMedium {
        objectName: "deletedPatientTitle"
        visible: root.deleted
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Dieser Patient wurde gelöscht!"
        color: ThemeHelpers.onPrimary
    }

    SectionMasonry {
        id: grid
        objectName: "overviewGrid"
        width: root.width
        columns: root.columns

        Section {
            id: hints
            objectName: "hintsCard"
            readonly property var h: root.ov.hints || ({})
            visible: !!h.present
            title: "Hinweise"
            subtitle: "Status & Hinweise"
            icon: Icons.Info
            counter: h.count || 0
            color: h.needsAttention ? ThemeHelpers.primaryContainer : root.cardColor
            readonly property color textColor: h.needsAttention ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
            padding: 16
            Column {
                width: parent.width
                spacing: 12
                Repeater {
                    model: hints.h.rows || []
                    delegate: Column {
                        id: hintRow
                        required property var modelData
                        objectName: "hintRow_" + modelData.kind
                        width: parent.width
                        spacing: 8
                        Row {
                            visible: !hintRow.modelData.centered
                            width: parent.width
                            spacing: 12
                            Rectangle {
                                width: 32
                                height: 32
                                radius: 16
                                color: root.toneColor(hintRow.modelData.tone)
                                VamorIcon {
                                    anchors.centerIn: parent
                                    codePoint: hintRow.modelData.icon || 0
                                    size: 18
                                    color: "white"
                                }
                            }
                            TextBodyLarge {
                                objectName: "hintText"
                                width: parent.width - 44
                                anchors.verticalCenter: parent.verticalCenter
                                wrapMode: Text.WordWrap
                                color: hints.textColor
                                text: hintRow.modelData.text || ""
                            }
                        }
                        Flow {
                            objectName: "hintButtons"
                            visible: (hintRow.modelData.buttons || []).length > 0
                            x: hintRow.modelData.centered ? Math.max(0, (parent.width - implicitWidth) / 2) : 44
                            width: hintRow.modelData.centered ? Math.min(implicitWidth, parent.width) : parent.width - 44
                            spacing: 8
                            Repeater {
                                model: hintRow.modelData.buttons || []
                                delegate: Loader {
                                    id: hintButton
                                    required property var modelData
                                    sourceComponent: modelData.style === "outlined" ? outlinedButton : filledButton
                                    Component {
                                        id: filledButton
                                        ButtonPrimary {
                                            objectName: "hintButton_" + hintButton.modelData.action
                                            compact: true
                                            label: hintButton.modelData.label
                                            backgroundColor: hintButton.modelData.style === "error" ? ThemeHelpers.error
                                                                                                    : ThemeHelpers.primaryColor
                                            pressAction: hintButton.modelData.enabled ? () => root.run(hintButton.modelData.action) : null
                                        }
                                    }
                                    Component {
                                        id: outlinedButton
                                        ButtonOutlined {
                                            objectName: "hintButton_" + hintButton.modelData.action
                                            compact: true
                                            label: hintButton.modelData.label
                                            textColor: hints.textColor
                                            pressAction: hintButton.modelData.enabled ? () => root.run(hintButton.modelData.action) : null
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Section {
            id: appointmentCard
            objectName: "appointmentCard"
            readonly property var a: root.ov.appointment || ({})
            title: "Termin"
            icon: Icons.Event
            color: root.cardColor
            padding: 16
            Column {
                width: parent.width
                spacing: 4
                FieldPairRow {
                    width: parent.width
                    leftField: OverviewField {
                        objectName: "fieldDateTime"
                        label: "Datum und Uhrzeit"
                        value: appointmentCard.a.dateTime || ""
                        tapAction: () => root.run("moveHint")
                    }
                    rightField: OverviewField {
                        objectName: "fieldDuration"
                        label: "Dauer"
                        value: appointmentCard.a.duration || ""
                    }
                }
                PrescriptionAppointmentNavigator {
                    visible: !!root.ov.sequence
                    width: parent.width
                    sequence: root.ov.sequence || ({})
                    navigateAction: forward => {
                        if (typeof root.navigateAction === "function")
                            root.navigateAction(root.model.neighbour(forward ? "prescriptionNext" : "prescriptionPrevious"), forward)
                    }
                }
                FieldPairRow {
                    width: parent.width
                    leftField: OverviewField {
                        objectName: "fieldStatus"
                        label: "Status"
                        value: appointmentCard.a.status || ""
                        tapAction: () => root.run("changeStatus")
                    }
                    rightField: appointmentCard.a.typeShown ? typeField : null
                    OverviewField {
                        id: typeField
                        objectName: "fieldType"
                        visible: !!appointmentCard.a.typeShown
                        label: "Typ"
                        value: appointmentCard.a.type || ""
                        tapAction: () => root.run("type")
                    }
                }
                OverviewField {
                    objectName: "fieldRoom"
                    visible: !!appointmentCard.a.roomShown
                    label: "Raum"
                    value: appointmentCard.a.room || ""
                    tapAction: () => root.run("room")
                }
                SectionDivider { visible: !!appointmentCard.a.homeVisitShown; width: parent.width }
                Item {
                    objectName: "homeVisitRow"
                    visible: !!appointmentCard.a.homeVisitShown
                    width: parent.width
                    height: visible ? Math.max(homeVisitText.implicitHeight, homeVisitSwitch.height) + 8 : 0
                    TextBodyLarge {
                        id: homeVisitText
                        anchors.left: parent.left
                        anchors.right: homeVisitSwitch.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        wrapMode: Text.WordWrap
                        text: "Hausbesuch (findet beim Patienten statt)"
                    }
                    SwitchDefault {
                        id: homeVisitSwitch
                        objectName: "homeVisitSwitch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        value: !!appointmentCard.a.homeVisit
                        onDark: true
                        changedAction: v => root.model.setHomeVisit(v)
                    }
                }
                RecordHistoryButton {
                    tableName: "appointment"
                    recordId: appointmentCard.a.id || 0
                }
                SectionDivider { visible: (appointmentCard.a.nextAppointment || "") !== ""; width: parent.width }
                OverviewField {
                    objectName: "fieldNextAppointment"
                    visible: (appointmentCard.a.nextAppointment || "") !== ""
                    label: "Nächster Termin"
                    value: appointmentCard.a.nextAppointment || ""
                    tapAction: () => root.run("openNextAppointment")
                }
                OverviewField {
                    objectName: "fieldReason"
                    visible: (appointmentCard.a.reason || "") !== ""
                    label: "Grund"
                    value: appointmentCard.a.reason || ""
                }
            }
        }

        Section {
            id: prescriptionCard
            objectName: "prescriptionCard"
            readonly property var p: root.ov.prescription || null
            visible: p !== null
            title: "Rezept"
            icon: 0xEF6E
            color: root.cardColor
            padding: 16
            tapAction: p && p.tappable ? () => root.run("openPrescription") : null
            TooltipDefault {
                width: parent.width
                height: prescriptionRows.implicitHeight
                message: "Zum Rezept"
                tooltipVisible: !!(prescriptionCard.p && prescriptionCard.p.tappable)
                Column {
                    id: prescriptionRows
                    width: parent.width
                    FieldPairRow {
                        width: parent.width
                        leftField: OverviewField { objectName: "fieldPrescriptionDate"; label: "Rezept vom"; value: prescriptionCard.p ? prescriptionCard.p.date : "" }
                        rightField: OverviewField { objectName: "fieldPrescriptionCount"; label: "Termine"; value: prescriptionCard.p ? prescriptionCard.p.count : "" }
                    }
                    SectionDivider { width: parent.width }
                    OverviewField { objectName: "fieldDiagnosis"; label: "Befund"; value: prescriptionCard.p ? prescriptionCard.p.diagnosis : "" }
                }
            }
        }

        Section {
            id: treatmentCard
            objectName: "treatmentCard"
            readonly property var t: root.ov.treatment || ({})
            title: "Behandlung"
            icon: 0xF109
            color: root.cardColor
            padding: 16
            Column {
                width: parent.width
                OverviewField {
                    objectName: "fieldTherapist"
                    visible: !!treatmentCard.t.showTherapist
                    label: "Therapeut"
                    value: treatmentCard.t.therapist || ""
                }
                OverviewField {
                    objectName: "fieldTreatments"
                    label: "Behandlungen"
                    value: treatmentCard.t.treatments || ""
                    tapAction: () => root.run("treatments")
                }
            }
        }

        Section {
            id: patientCard
            objectName: "patientCard"
            readonly property var p: root.ov.patient || ({})
            title: "Patient"
            subtitle: "Stammdaten"
            icon: Icons.Person
            color: root.cardColor
            padding: 16
            tapAction: p.tappable ? () => root.run("openPatient") : null
            TooltipDefault {
                width: parent.width
                height: patientRows.implicitHeight
                message: "Zum Patienten"
                tooltipVisible: !!patientCard.p.tappable
                Column {
                    id: patientRows
                    width: parent.width
                    OverviewField { objectName: "fieldName"; label: "Name"; value: patientCard.p.name || "" }
                    FieldText {
                        objectName: "fieldPhone"
                        visible: (patientCard.p.phone || "") !== ""
                        width: parent.width
                        label: "Telefonnummer"
                        readMode: true
                        isPhone: true
                        initialValue: patientCard.p.phone || ""
                    }
                    OverviewField {
                        objectName: "fieldPhoneAdd"
                        visible: (patientCard.p.phone || "") === ""
                        label: "Telefonnummer"
                        value: ""
                        tapAction: patientCard.p.phoneAddable ? () => root.run("openPatientPhone") : null
                    }
                    OverviewField { objectName: "fieldBirthDate"; label: "Geburtsdatum"; value: patientCard.p.birthDate || "" }
                    SectionDivider { width: parent.width }
                    OverviewField { objectName: "fieldInsurance"; label: "Versichert"; value: patientCard.p.insurance || "-" }
                }
            }
        }

        ConsentSection {
            objectName: "consentCard"
            readonly property var c: root.ov.consent || null
            visible: c !== null
            consents: c ? c.consents : []
            // Hidden until the patient's record is in; it then usually asks for attention, so it waits
            // in that look rather than fading into it when it appears.
            attention: c ? !!c.attention : true
            pendingCount: c ? c.pendingCount : 0
            openQuestionnaireAction: () => root.run("questionnaire")
            qrCodeAction: () => root.run("qrCode")
        }

        AnamneseSection {
            objectName: "anamneseCard"
            readonly property var an: root.ov.anamnese || null
            visible: an !== null
            dataText: an ? an.dataText : ""
            saveAction: text => root.model.saveAnamnese(text)
            openQuestionnaireAction: () => root.run("questionnaire")
            qrCodeAction: () => root.run("qrCode")
            showQuestionnaireActions: !!(an && an.showQuestionnaireActions)
        }

        Section {
            id: noteCard
            objectName: "noteCard"
            title: "Notiz"
            icon: 0xE745
            color: root.cardColor
            padding: 16
            tapAction: () => root.run("note")
            OverviewField {
                objectName: "fieldNote"
                label: "Notiz"
                value: root.ov.note || ""
                tapAction: () => root.run("note")
            }
        }

        Section {
            id: adminCard
            objectName: "adminCard"
            readonly property var ad: root.ov.admin || ({})
            visible: !!ad.present
            title: "Verwaltung"
            icon: 0xE8B8
            color: root.cardColor
            padding: 16
            Column {
                width: parent.width
                spacing: 8
                ButtonOutlined {
                    objectName: "detachButton"
                    visible: !!adminCard.ad.detach
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "Termin vom Rezept lösen"
                    pressAction: () => root.run("detach")
                }
                ButtonOutlined {
                    objectName: "deleteButton"
                    visible: !!adminCard.ad.delete
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "Termin löschen"
                    pressAction: () => root.run("delete")
                }
            }
        }
    }
}
