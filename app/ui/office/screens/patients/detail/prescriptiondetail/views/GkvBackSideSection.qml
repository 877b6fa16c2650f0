import QtQuick
import Halvex

// "Rückseite der Verordnung": the treatment abort and the print of the back side with one row per
// treatment day for the patient's signature.
Section {
    id: root
    property PrescriptionDetailPage model: null
    readonly property var g: model ? model.gkv : ({})

    title: "Rückseite der Verordnung"
    subtitle: "Unterschrift je Behandlungstag"
    icon: 0xE745
    color: "#06675F"
    padding: 16

    TextController { id: reasonInput }

    function showAbortDialog() {
        reasonInput.text = ""
        DialogHost.showDialog("DialogAlert", {
            title: "Behandlungsabbruch dokumentieren",
            message: "Der Abbruch gehört auf die Rückseite der Verordnung; nicht erbrachte Einheiten verfallen. Zu viel kassierte Zuzahlung ist zu erstatten (neue Quittung über „Neu kassieren\").",
            maximumWidth: 380,
            inputLabel: "Grund",
            inputHint: "z. B. Therapieziel erreicht, Patient verzogen",
            inputController: reasonInput,
            confirmLabel: "Speichern",
            cancelLabel: "Abbrechen",
            confirmAction: () => root.model.abortTreatment(reasonInput.text)
        })
    }

    Column {
        width: parent.width
        spacing: 12
        SectionReadField { objectName: "readTreatmentAbort"; label: "Behandlungsabbruch"; value: root.g.abortText || "" }
        Flow {
            width: parent.width
            spacing: 8
            ButtonOutlined {
                objectName: "printBackSideButton"
                label: "Rückseite drucken"
                icon: Icons.Print
                pressAction: () => root.model.printBackSide()
            }
            ButtonOutlined {
                objectName: "abortTreatmentButton"
                visible: !root.g.aborted
                label: "Behandlungsabbruch dokumentieren"
                icon: 0xE14B
                pressAction: () => root.showAbortDialog()
            }
            ButtonOutlined {
                objectName: "revertAbortButton"
                visible: !!root.g.aborted
                label: "Abbruch zurücknehmen"
                icon: 0xE166
                pressAction: () => root.model.revertTreatmentAbort()
            }
        }
    }
}
