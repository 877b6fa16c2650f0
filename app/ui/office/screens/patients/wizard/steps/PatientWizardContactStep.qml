import QtQuick
import Halvex

// Step "contact": e-mail and phone. A typed value that fails its field's check shows the field's
// message once the user leaves the field or presses Enter, and the step does not go on.
WizardStepShell {
    id: root
    objectName: "patientWizardContactStep"
    property PatientWizardViewModel viewModel: null
    icon: Icons.Mail
    eyebrow: "Erreichbarkeit"
    title: "Wie erreichst du den Patienten?"
    description: "Eines von beiden genügt. Mit E-Mail bekommt der Patient Terminbestätigungen und Erinnerungen, mit Telefonnummer erreichst du ihn bei kurzfristigen Änderungen."

    function submit() {
        const mailValid = email.validate()
        const phoneValid = phone.validate()
        if (mailValid && phoneValid) root.viewModel.next()
    }

    Column {
        width: parent.width
        spacing: 12
        FieldText {
            id: email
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
            onSubmitted: root.submit()
            onInputHasFocusChanged: if (!inputHasFocus) validate()
        }
        FieldText {
            id: phone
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
            onSubmitted: root.submit()
            onInputHasFocusChanged: if (!inputHasFocus) validate()
        }
    }
}
