import QtQuick
import Halvex

// The payment deadlines of private invoices and the dunning fee, as typed; read when saved. A text
// that is no day count of 0 or more, or no fee of 0 € or more, is refused under its field.
WizardStepShell {
    id: step
    objectName: "onboardingDeadlinesStep"
    property OnboardingViewModel viewModel: null
    readonly property OnboardingViewModel vm: viewModel
    // A day count or fee that does not read is refused under its field; "Weiter" waits for it.
    readonly property var issues: vm ? vm.fieldIssues : ({})
    icon: 0xE7F7
    eyebrow: "Abrechnung"
    title: "Wann sollen Erinnerung und Mahnung rausgehen?"
    description: "Für Privatrechnungen verschickt halvex automatisch Zahlungserinnerungen und Mahnungen. Die Fristen und die Mahngebühr kannst du später in der Abrechnung anpassen."

    Column {
        width: parent.width
        spacing: 16
        visible: step.vm !== null
        FieldInput {
            objectName: "reminderDays"
            width: parent.width
            controller: step.vm ? step.vm.reminderDaysInput : null
            label: "Zahlungserinnerung nach (Tagen)"
            keyboardType: Qt.ImhDigitsOnly
            errorText: step.issues.reminderDays || ""
        }
        FieldInput {
            objectName: "dunningDays"
            width: parent.width
            controller: step.vm ? step.vm.dunningDaysInput : null
            label: "Mahnung nach weiteren (Tagen)"
            keyboardType: Qt.ImhDigitsOnly
            errorText: step.issues.dunningDays || ""
        }
        FieldInput {
            objectName: "dunningFee"
            width: parent.width
            controller: step.vm ? step.vm.dunningFeeInput : null
            label: "Mahngebühr (€)"
            keyboardType: Qt.ImhFormattedNumbersOnly
            errorText: step.issues.dunningFee || ""
        }
        OnboardingInfoLine {
            text: "Die Zahlungserinnerung zählt ab Rechnungsdatum, die Mahnung ab der Erinnerung. Mahngebühr 0 € = keine Gebühr."
        }
    }
}
