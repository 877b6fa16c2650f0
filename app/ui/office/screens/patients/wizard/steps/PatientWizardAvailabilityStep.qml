import QtQuick
import Halvex

// Step "availability": the preferred times; Enter runs the submit action (the frame's finish).
WizardStepShell {
    id: root
    objectName: "patientWizardAvailabilityStep"
    property PatientWizardViewModel viewModel: null
    property var submitAction: null
    icon: Icons.Schedule
    eyebrow: "Wunschzeiten"
    title: "Wann kann der Patient?"
    description: "Der Terminplaner sucht zuerst in diesen Zeiten. In Worten genügt: „mittwochs und freitags ab 17 Uhr\" oder „mo-fr vormittags\". Was am Patienten gespeichert ist, steht schon da — änderst du es hier, gilt es ab sofort auch dort. Wer es noch nicht weiß, lässt das Feld leer."

    FieldText {

        onPrimaryContainerStyle: true
        Surface.contentColor: ThemeHelpers.onPrimaryContainer
        textColor: ThemeHelpers.onPrimaryContainer
        cursorColor: ThemeHelpers.primaryColor
        objectName: "wizardAvailability"
        width: parent.width
        label: "Wunschzeiten"
        hint: "z. B. mittwochs und freitags ab 17 Uhr"
        autofocus: true
        controller: root.viewModel ? root.viewModel.availabilityController : null
        onSubmitted: { if (root.submitAction) root.submitAction() }
    }
}
