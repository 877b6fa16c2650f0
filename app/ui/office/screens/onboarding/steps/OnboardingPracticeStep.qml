import QtQuick
import Halvex

// The practice's master data, all optional: name, postal code and city (a code with one locality fills
// the city in), street with the locality's streets offered and the house number, phone, e-mail, website.
// Postcode, phone, e-mail and website, when given, must pass the master data's checks; each keeps the
// line of its message free, so that a message moves no field under the pointer.
WizardStepShell {
    id: step
    objectName: "onboardingPracticeStep"
    property OnboardingViewModel viewModel: null
    readonly property OnboardingViewModel vm: viewModel
    // Checked as the practice's edit screen checks them; "Weiter" waits while one is refused.
    readonly property var issues: vm ? vm.fieldIssues : ({})
    icon: 0xEA12
    eyebrow: "Deine Praxis"
    title: "Wie heißt deine Praxis?"
    description: "Der Name erscheint auf Rechnungen und in E-Mails an deine Patienten."

    Column {
        width: parent.width
        spacing: 16
        visible: step.vm !== null
        FieldInput {
            objectName: "practiceName"
            width: parent.width
            controller: step.vm ? step.vm.practiceNameInput : null
            label: "Praxisname"
            hint: "z. B. Physiotherapie am Stadtpark"
        }
        Row {
            width: parent.width
            spacing: 16
            readonly property real unit: (width - spacing) / 4
            FieldInput {
                objectName: "practiceZip"
                width: parent.unit
                controller: step.vm ? step.vm.zipInput : null
                label: "PLZ"
                keyboardType: Qt.ImhDigitsOnly
                errorText: step.issues.zip || ""
                // Under the postcode and the city: the postcode field is narrow.
                errorWidth: parent.width
            }
            FieldInput {
                objectName: "practiceCity"
                width: parent.unit * 3
                controller: step.vm ? step.vm.cityInput : null
                label: "Ort"
            }
        }
        Row {
            width: parent.width
            spacing: 16
            readonly property real unit: (width - spacing) / 4
            FieldText {
                id: street
                objectName: "practiceStreet"
                // Written like the plain inputs beside it.
                textColor: Qt.rgba(0, 0, 0, 0.87)
                cursorColor: Qt.rgba(0, 0, 0, 0.87)
                underlineColor: Qt.rgba(0, 0, 0, inputHasFocus ? 0.87 : 0.42)
                width: parent.unit * 3
                label: "Straße"
                controller: step.vm ? step.vm.streetInput : null
                suggestions: step.vm ? step.vm.streetSuggestions : []
                onSuggestionSelected: (name) => step.vm.pickStreetName(name)
            }
            FieldInput {
                id: houseNumber
                objectName: "practiceHouseNumber"
                width: parent.unit
                anchors.bottom: street.bottom
                controller: step.vm ? step.vm.houseNumberInput : null
                label: "Nr."
            }
        }
        FocusRequestTarget {
            request: step.vm ? step.vm.houseNumberFocus : null
            target: houseNumber
        }
        FieldInput {
            objectName: "practicePhone"
            width: parent.width
            controller: step.vm ? step.vm.phoneInput : null
            label: "Telefonnummer"
            keyboardType: Qt.ImhDialableCharactersOnly
            errorText: step.issues.phone || ""
        }
        FieldInput {
            objectName: "practiceEmail"
            width: parent.width
            controller: step.vm ? step.vm.emailInput : null
            label: "E-Mail-Adresse"
            keyboardType: Qt.ImhEmailCharactersOnly
            errorText: step.issues.email || ""
        }
        FieldInput {
            objectName: "practiceWebsite"
            width: parent.width
            controller: step.vm ? step.vm.websiteInput : null
            label: "Webseite"
            keyboardType: Qt.ImhUrlCharactersOnly
            errorText: step.issues.website || ""
        }
        OnboardingInfoLine {
            text: "Alle Angaben sind optional und später im Bereich \"Praxis\" änderbar."
        }
    }
}
