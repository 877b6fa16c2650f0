import QtQuick
import Halvex

// "Patient": the patient (opens the patient while known and not deleted), the prescription of the
// invoice when there is one (opens it once the patient is known), the appointments and the last one.
Section {
    id: root
    objectName: "patientSection"
    property InvoiceDetailPage page: null
    readonly property var p: page && page.page.patient ? page.page.patient : ({})

    title: "Patient"
    subtitle: "Stammdaten"
    icon: 0xE7FD
    padding: 16

    Column {
        width: parent.width
        spacing: 4
        Item {
            objectName: "patientRow"
            readonly property bool clickable: !!root.p.openable
            width: parent.width
            height: 60
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: patientArea.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.06) : "transparent"
            }
            PatientAvatar {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                size: 44
                patient: root.p.avatar || null
            }
            Column {
                x: 64
                width: parent.width - 72
                anchors.verticalCenter: parent.verticalCenter
                TextTitleMedium {
                    objectName: "patientName"
                    width: parent.width
                    maxLines: 1
                    color: ThemeHelpers.onPrimary
                    text: root.p.name || ""
                }
                TextBodySmall {
                    objectName: "openPatientLine"
                    visible: parent.parent.clickable
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
                    text: "Patient öffnen"
                }
            }
            MouseArea {
                id: patientArea
                objectName: "patientRowArea"
                anchors.fill: parent
                enabled: parent.clickable
                hoverEnabled: enabled
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.page.openPatient()
            }
        }
        Item {
            objectName: "prescriptionRow"
            visible: !!root.p.hasPrescription
            readonly property bool clickable: !!root.p.prescriptionOpenable
            width: parent.width
            height: visible ? 56 : 0
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: prescriptionArea.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.06) : "transparent"
            }
            VamorIcon {
                x: 18
                anchors.verticalCenter: parent.verticalCenter
                codePoint: 0xF1C6
                size: 24
                color: ThemeHelpers.onPrimary
            }
            Column {
                x: 64
                width: parent.width - 72
                anchors.verticalCenter: parent.verticalCenter
                TextTitleMedium {
                    objectName: "prescriptionTitle"
                    width: parent.width
                    maxLines: 1
                    color: ThemeHelpers.onPrimary
                    text: root.p.prescriptionTitle || ""
                }
                TextBodySmall {
                    objectName: "prescriptionSubtitle"
                    visible: text !== ""
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
                    text: root.p.prescriptionSubtitle || ""
                }
            }
            MouseArea {
                id: prescriptionArea
                objectName: "prescriptionRowArea"
                anchors.fill: parent
                enabled: parent.clickable
                hoverEnabled: enabled
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.page.openPrescription()
            }
        }
        TableRowDivider { visible: !!root.p.hasPrescription; width: parent.width }
        FieldText { objectName: "appointmentsField"; width: parent.width; label: "Termine"; readMode: true; initialValue: root.p.appointments || "" }
        FieldText { objectName: "latestDateField"; width: parent.width; label: "Letzter Termin"; readMode: true; initialValue: root.p.latestDate || "" }
    }
}
