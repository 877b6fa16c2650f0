import QtQuick
import Halvex

// Step "name": salutation, first and last name, and the optional fields.
WizardStepShell {
    id: root
    objectName: "patientWizardNameStep"
    property PatientWizardViewModel viewModel: null
    readonly property var titles: [
        { name: "herr", label: "Herr" }, { name: "frau", label: "Frau" }, { name: "dr", label: "Dr." },
        { name: "profDr", label: "Prof. Dr." }, { name: "drMed", label: "Dr. med." }, { name: "prof", label: "Prof." },
        { name: "empty", label: "Keine Angaben" }
    ]
    readonly property var genders: [
        { name: "male", label: "männlich" }, { name: "female", label: "weiblich" }, { name: "diverse", label: "divers" }
    ]
    function entry(list, name) {
        for (let i = 0; i < list.length; ++i) if (list[i].name === name) return list[i]
        return null
    }

    icon: Icons.Person
    eyebrow: "Neuer Patient"
    title: "Wie heißt der Patient?"
    description: "Mehr braucht es zum Anlegen nicht. Anrede und Geschlecht schlägt der Vorname vor. Adresse, Geburtsdatum und Versicherung trägst du über „Mehr Felder anzeigen\" gleich mit ein — oder später im Patienten, und das Rezept bringt sie beim Scannen ohnehin mit."

    Column {
        width: parent.width
        spacing: 12
        Row {
            width: parent.width
            spacing: 12
            FieldDropDown {
                objectName: "wizardTitleField"
                width: (parent.width - 12) / 2
                label: "Titel"
                items: root.titles
                itemLabel: (v) => v ? v.label : ""
                value: root.viewModel ? root.entry(root.titles, root.viewModel.titleName) : null
                changedAction: (v) => root.viewModel.chooseTitle(v ? v.name : "")
            }
            FieldDropDown {
                objectName: "wizardGenderField"
                width: (parent.width - 12) / 2
                label: "Geschlecht"
                items: root.genders
                itemLabel: (v) => v ? v.label : ""
                value: root.viewModel ? root.entry(root.genders, root.viewModel.genderName) : null
                changedAction: (v) => root.viewModel.chooseGender(v ? v.name : "")
            }
        }
        FieldText {
            onPrimaryContainerStyle: true
            Surface.contentColor: ThemeHelpers.onPrimaryContainer
            textColor: ThemeHelpers.onPrimaryContainer
            cursorColor: ThemeHelpers.primaryColor
            id: firstNameField
            objectName: "wizardFirstName"
            width: parent.width
            label: "Vorname"
            required: true
            autofocus: true
            controller: root.viewModel ? root.viewModel.firstNameController : null
            suggestions: root.viewModel ? root.viewModel.firstNameSuggestions : []
            onSuggestionSelected: (text) => root.viewModel.selectFirstName(text)
            onSubmitted: root.viewModel.next()
        }
        FieldText {
            onPrimaryContainerStyle: true
            Surface.contentColor: ThemeHelpers.onPrimaryContainer
            textColor: ThemeHelpers.onPrimaryContainer
            cursorColor: ThemeHelpers.primaryColor
            id: lastNameField
            objectName: "wizardLastName"
            width: parent.width
            label: "Nachname"
            required: true
            controller: root.viewModel ? root.viewModel.lastNameController : null
            onSubmitted: root.viewModel.next()
        }
        PatientWizardMoreFields {
            viewModel: root.viewModel
        }
    }

    PatientWizardFocusTarget {
        request: root.viewModel ? root.viewModel.lastNameFocus : null
        field: lastNameField
    }
}
