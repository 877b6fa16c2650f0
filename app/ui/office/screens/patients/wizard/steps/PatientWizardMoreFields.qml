import QtQuick
import Halvex

// The optional fields of the name step: birth date, address and insurance, behind a toggle.
Column {
    id: root
    objectName: "wizardMoreFields"
    property PatientWizardViewModel viewModel: null
    readonly property bool open: viewModel ? viewModel.moreFieldsShown : false
    width: parent ? parent.width : implicitWidth
    spacing: 12

    ButtonOutlined {
        objectName: "wizardMoreFieldsToggle"
        label: root.open ? "Weniger Felder anzeigen" : "Mehr Felder anzeigen"
        accentColor: ThemeHelpers.primaryColor
        textColor: ThemeHelpers.primaryColor
        pressAction: () => root.viewModel.toggleMoreFields()
    }

    Column {
        visible: root.open
        width: parent.width
        spacing: 12

        PatientWizardGroupLabel { label: "Person" }
        FieldDate {
            objectName: "wizardBirthDate"
            width: parent.width
            label: "Geburtsdatum"
            isBirthday: true
            value: root.viewModel ? root.viewModel.birthDateValue : null
            changedAction: (d) => root.viewModel.chooseBirthDate(d)
        }

        PatientWizardGroupLabel { label: "Adresse" }
        Row {
            width: parent.width
            spacing: 12
            FieldText {
                onPrimaryContainerStyle: true
                Surface.contentColor: ThemeHelpers.onPrimaryContainer
                textColor: ThemeHelpers.onPrimaryContainer
                cursorColor: ThemeHelpers.primaryColor
                id: streetField
                objectName: "wizardStreet"
                width: (parent.width - 12) * 0.7
                label: "Straße"
                isAddress: true
                controller: root.viewModel ? root.viewModel.streetController : null
                suggestions: root.viewModel ? root.viewModel.streetSuggestionNames : []
                onSuggestionSelected: (text) => root.viewModel.chooseStreet(text)
            }
            FieldText {
                onPrimaryContainerStyle: true
                Surface.contentColor: ThemeHelpers.onPrimaryContainer
                textColor: ThemeHelpers.onPrimaryContainer
                cursorColor: ThemeHelpers.primaryColor
                id: houseNumberField
                objectName: "wizardHouseNumber"
                width: (parent.width - 12) * 0.3
                label: "Hausnummer"
                controller: root.viewModel ? root.viewModel.houseNumberController : null
            }
        }
        Row {
            width: parent.width
            spacing: 12
            FieldText {
                onPrimaryContainerStyle: true
                Surface.contentColor: ThemeHelpers.onPrimaryContainer
                textColor: ThemeHelpers.onPrimaryContainer
                cursorColor: ThemeHelpers.primaryColor
                objectName: "wizardZip"
                width: (parent.width - 12) * 0.35
                label: "Postleitzahl"
                keyboardType: Qt.ImhDigitsOnly
                controller: root.viewModel ? root.viewModel.zipController : null
                // The step goes on only with five digits or none; the message once the field is left.
                validator: (t) => FieldRules.postcodeIssue(t)
                onInputHasFocusChanged: if (!inputHasFocus) validate()
            }
            FieldText {
                onPrimaryContainerStyle: true
                Surface.contentColor: ThemeHelpers.onPrimaryContainer
                textColor: ThemeHelpers.onPrimaryContainer
                cursorColor: ThemeHelpers.primaryColor
                objectName: "wizardCity"
                width: (parent.width - 12) * 0.65
                label: "Stadt"
                controller: root.viewModel ? root.viewModel.cityController : null
            }
        }

        PatientWizardGroupLabel { label: "Versicherung" }
        FieldText {
            onPrimaryContainerStyle: true
            Surface.contentColor: ThemeHelpers.onPrimaryContainer
            textColor: ThemeHelpers.onPrimaryContainer
            cursorColor: ThemeHelpers.primaryColor
            objectName: "wizardInsurer"
            width: parent.width
            label: "Versicherung"
            controller: root.viewModel ? root.viewModel.insuranceCompanyController : null
            suggestions: root.viewModel ? root.viewModel.insurerNames : []
        }
        FieldText {
            onPrimaryContainerStyle: true
            Surface.contentColor: ThemeHelpers.onPrimaryContainer
            textColor: ThemeHelpers.onPrimaryContainer
            cursorColor: ThemeHelpers.primaryColor
            objectName: "wizardInsuranceNumber"
            width: parent.width
            label: "Versichertennummer"
            controller: root.viewModel ? root.viewModel.insuranceNumberController : null
        }
    }

    PatientWizardFocusTarget {
        request: root.viewModel ? root.viewModel.streetFocus : null
        field: streetField
    }
    PatientWizardFocusTarget {
        request: root.viewModel ? root.viewModel.houseNumberFocus : null
        field: houseNumberField
    }
}
