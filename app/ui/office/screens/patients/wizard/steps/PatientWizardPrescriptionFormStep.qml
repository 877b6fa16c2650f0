import QtQuick
import Halvex

// Step "prescriptionForm": the form type, with the billing hint of the chosen one.
WizardStepShell {
    id: root
    objectName: "patientWizardPrescriptionFormStep"
    property PatientWizardViewModel viewModel: null
    icon: Icons.Edit
    eyebrow: "Rezeptart"
    title: "Was für ein Rezept ist das?"
    description: "Daran hängt die Abrechnung — und die Regel-Terminzahl: Kasse sechs, sonst zehn. Kasse und Versichertennummer trägst du später nach."

    Column {
        width: parent.width
        spacing: 12
        PatientWizardChoices {
            objectName: "wizardFormTypes"
            options: root.viewModel ? root.viewModel.formTypeOptions : []
            tapAction: (o) => root.viewModel.chooseFormType(o.name)
        }
        TextBodySmall {
            objectName: "wizardFormTypeHint"
            width: parent.width
            visible: text !== ""
            text: root.viewModel ? root.viewModel.formTypeHint : ""
            color: ThemeHelpers.primaryColor
        }
    }
}
