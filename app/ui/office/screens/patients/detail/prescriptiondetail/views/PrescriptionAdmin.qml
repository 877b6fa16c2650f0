import QtQuick
import Halvex

// "Verwaltung": deleting the prescription. A billed one cannot be deleted; one with appointments warns
// that they move to "Termine ohne Rezept".
Section {
    id: root
    property PrescriptionDetailPage model: null
    readonly property var ov: model ? model.overview : ({})

    title: "Verwaltung"
    icon: 0xEF3D
    padding: 16

    function askDelete() {
        if (ov.isBilled) {
            DialogHost.showDialog("DialogAlert", {
                title: "Rezept ist abgerechnet",
                message: "Zu diesem Rezept gibt es bereits eine gestellte Rechnung. Solange sie besteht, lässt sich das Rezept nicht löschen — die Rechnung würde sonst auf ein Rezept verweisen, das es nicht mehr gibt.",
                confirmLabel: "Verstanden", cancelLabel: "", maximumWidth: 380
            })
            return
        }
        const withAppointments = !!ov.hasAppointments
        DialogHost.showDialog("DialogAlert", {
            title: withAppointments ? "Soll das Rezept wirklich gelöscht werden?" : "Rezept löschen?",
            message: withAppointments ? "Termine, die dem Rezept zugewiesen sind, werden in den Bereich „Termine ohne Rezept“ verschoben."
                                      : "Dieses Rezept hat keine zugewiesenen Termine und kann direkt gelöscht werden.",
            confirmLabel: "Löschen", cancelLabel: "Abbrechen", destructive: true, maximumWidth: 380,
            confirmAction: () => root.model.deletePrescription()
        })
    }

    Flow {
        width: parent.width
        spacing: 12
        ButtonOutlined {
            objectName: "deletePrescriptionButton"
            label: "Rezept löschen"
            icon: Icons.Delete
            pressAction: () => root.askDelete()
        }
        RecordHistoryButton {
            tableName: "prescription"
            recordId: root.ov.prescriptionId || 0
        }
    }
}
