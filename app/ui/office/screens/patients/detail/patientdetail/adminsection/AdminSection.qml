import QtQuick
import Halvex

// "Verwaltung": deleting the patient after a question; the page then closes.
Section {
    id: root
    property PatientDetailPage model: null
    readonly property var f: model ? model.form : ({})

    title: "Verwaltung"
    icon: 0xE8B8
    darkSurface: true
    padding: 16

    function confirmDelete() {
        DialogHost.showDialog("DialogAlert", {
            title: "Soll der Patient " + (root.f.patientName || "") + " wirklich gelöscht werden?",
            message: "Der Patient bleibt weiterhin in bestehenden Terminen sichtbar.",
            maximumWidth: 380,
            cancelLabel: "Abbrechen",
            confirmLabel: "Löschen",
            destructive: true,
            confirmAction: () => {
                root.model.deletePatient()
                Qt.callLater(() => Navigation.popOnce(root))
            }
        })
    }

    Flow {
        width: parent.width
        spacing: 12
        ButtonOutlined {
            objectName: "deletePatientButton"
            label: "Patient löschen"
            icon: 0xE872
            pressAction: () => root.confirmDelete()
        }
        RecordHistoryButton {
            tableName: "patient"
            recordId: root.f.patientId || 0
        }
    }
}
