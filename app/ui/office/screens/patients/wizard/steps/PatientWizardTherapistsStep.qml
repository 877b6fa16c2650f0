import QtQuick
import Halvex

// Step "therapists": per draft the therapists of its therapy type; the order of choice is the priority.
WizardStepShell {
    id: root
    objectName: "patientWizardTherapistsStep"
    property PatientWizardViewModel viewModel: null
    readonly property var drafts: viewModel ? viewModel.drafts : []
    icon: Icons.Person
    eyebrow: "Therapeuten"
    title: "Bei wem wird behandelt?"
    description: "Mehrere sind möglich — die Reihenfolge der Auswahl ist der Vorrang im Terminplaner. Wer niemanden wählt, überlässt dem Planer die Wahl."

    Column {
        width: parent.width
        spacing: 16
        Repeater {
            // By count, so that a change of choices rebinds the blocks instead of rebuilding them.
            model: root.drafts.length
            Column {
                id: block
                required property int index
                readonly property var modelData: root.drafts[index] || ({ key: 0, heading: "", types: [], treatments: [], therapists: [] })
                objectName: "wizardDraft_" + modelData.key
                width: parent.width
                spacing: 12
                PatientWizardDraftHeading { heading: block.modelData.heading }
                PatientWizardChoices {
                    visible: block.modelData.therapists.length > 0
                    options: block.modelData.therapists
                    tapAction: (o) => root.viewModel.toggleTherapistId(block.modelData.key, o.id)
                }
                TextBodyMedium {
                    objectName: "wizardNoTherapists"
                    visible: block.modelData.therapists.length === 0
                    width: parent.width
                    color: ThemeHelpers.primaryColor
                    text: "Für diesen Rezepttyp ist noch kein Therapeut hinterlegt."
                }
            }
        }
    }
}
