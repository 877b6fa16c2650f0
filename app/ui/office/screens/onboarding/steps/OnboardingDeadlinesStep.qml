import QtQuick
import Halvex

// The payment deadlines of private invoices and the dunning fee, as typed; read when saved.
WizardStepShell {
    id: step
    objectName: "onboardingDeadlinesStep"
    property OnboardingViewModel viewModel: null
    readonly property OnboardingViewModel vm: viewModel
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
        }
        FieldInput {
            objectName: "dunningDays"
            width: parent.width
            controller: step.vm ? step.vm.dunningDaysInput : null
            label: "Mahnung nach weiteren (Tagen)"
            keyboardType: Qt.ImhDigitsOnly
        }
        FieldInput {
            objectName: "dunningFee"
            width: parent.width
            controller: step.vm ? step.vm.dunningFeeInput : null
            label: "Mahngebühr (€)"
            keyboardType: Qt.ImhFormattedNumbersOnly
        }
        OnboardingInfoLine {
            text: "Die Zahlungserinnerung zählt ab Rechnungsdatum, die Mahnung ab der Erinnerung. Mahngebühr 0 € = keine Gebühr."
        }
    }
}
