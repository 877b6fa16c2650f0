import QtQuick
import Halvex

// The device PIN of the person setting up, typed twice; the message under the fields follows each key.
WizardStepShell {
    id: step
    objectName: "onboardingPinStep"
    property OnboardingViewModel viewModel: null
    readonly property OnboardingViewModel vm: viewModel
    readonly property int length: vm ? vm.pinLength : 6
    icon: 0xE897
    eyebrow: "Sicherheit"
    title: "Wähle deinen PIN"
    description: "Mit dem " + length + "-stelligen PIN entsperrst du halvex, wenn die App gesperrt ist — keine drei gleichen Ziffern hintereinander, keine fortlaufende Folge und keine Jahreszahl. Leer lassen und „Weiter\" überspringt — du kannst den PIN jederzeit im Profil vergeben."

    Column {
        width: parent.width
        spacing: 12
        visible: step.vm !== null
        Row {
            width: parent.width
            spacing: 16
            OnboardingPinField {
                objectName: "pinInput"
                width: (parent.width - 16) / 2
                controller: step.vm ? step.vm.pinInput : null
                label: "PIN"
                length: step.length
                autofocus: true
            }
            OnboardingPinField {
                objectName: "pinConfirmInput"
                width: (parent.width - 16) / 2
                controller: step.vm ? step.vm.pinConfirmInput : null
                label: "PIN bestätigen"
                length: step.length
            }
        }
        TextBodyMedium {
            objectName: "pinIssue"
            width: parent.width
            visible: text !== ""
            wrapMode: Text.WordWrap
            text: step.vm ? step.vm.pinIssue : ""
            color: ThemeHelpers.error
        }
    }
}
