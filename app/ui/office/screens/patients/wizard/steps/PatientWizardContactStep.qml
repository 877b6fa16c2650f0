import QtQuick
import Halvex

// Step "contact": e-mail and phone.
WizardStepShell {
    id: root
    objectName: "patientWizardContactStep"
    property PatientWizardViewModel viewModel: null
    icon: Icons.Mail
    eyebrow: "Erreichbarkeit"
    title: "Wie erreichst du den Patienten?"
    description: "Eines von beiden genügt. Mit E-Mail bekommt der Patient Terminbestätigungen und Erinnerungen, mit Telefonnummer erreichst du ihn bei kurzfristigen Änderungen."

    Column {
        width: parent.width
        spacing: 12
        FieldText {
            onPrimaryContainerStyle: true
            Surface.contentColor: ThemeHelpers.onPrimaryContainer
            textColor: ThemeHelpers.onPrimaryContainer
            cursorColor: ThemeHelpers.primaryColor
            objectName: "wizardEmail"
            width: parent.width
            label: "E-Mail"
            isEmail: true
            keyboardType: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            autofocus: true
            controller: root.viewModel ? root.viewModel.emailController : null
            onSubmitted: root.viewModel.next()
        }
        FieldText {
            onPrimaryContainerStyle: true
            Surface.contentColor: ThemeHelpers.onPrimaryContainer
            textColor: ThemeHelpers.onPrimaryContainer
            cursorColor: ThemeHelpers.primaryColor
            objectName: "wizardPhone"
            width: parent.width
            label: "Telefon"
            isPhone: true
            keyboardType: Qt.ImhDialableCharactersOnly
            controller: root.viewModel ? root.viewModel.phoneController : null
            onSubmitted: root.viewModel.next()
        }
    }
}
