import QtQuick
import Halvex

// Step "noActivePrescription": the patient has no running prescription; the frame offers both ways on.
WizardStepShell {
    id: root
    objectName: "patientWizardNoPrescriptionStep"
    property PatientWizardViewModel viewModel: null
    icon: Icons.Info
    eyebrow: "Rezept"
    title: "Kein aktives Rezept gefunden"
    description: viewModel ? viewModel.noPrescriptionText : ""
}
