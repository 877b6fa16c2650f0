import QtQuick
import Halvex

// Step "treatments": one search for all drafts, then per draft the treatments of its therapy type.
WizardStepShell {
    id: root
    objectName: "patientWizardTreatmentsStep"
    property PatientWizardViewModel viewModel: null
    readonly property var drafts: viewModel ? viewModel.drafts : []
    readonly property bool searching: viewModel ? viewModel.state.treatmentSearch.trim() !== "" : false
    icon: Icons.Check
    eyebrow: "Behandlungen"
    title: "Welche Behandlungen stehen darauf?"
    description: "Jeder geplante Termin trägt diese Behandlungen — davon hängt später die Abrechnung ab. Mehrfachauswahl; nachtragen kannst du jederzeit im Rezept."

    Column {
        width: parent.width
        spacing: 16
        FieldOutlinedSearch {
            objectName: "wizardTreatmentSearch"
            width: parent.width
            controller: root.viewModel ? root.viewModel.treatmentSearchController : null
        }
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
                    visible: block.modelData.treatments.length > 0
                    options: block.modelData.treatments
                    tapAction: (o) => root.viewModel.toggleTreatmentId(block.modelData.key, o.id)
                }
                TextBodyMedium {
                    objectName: "wizardNoTreatments"
                    visible: block.modelData.treatments.length === 0
                    width: parent.width
                    color: ThemeHelpers.primaryColor
                    text: root.searching ? "Keine Behandlung passt zur Suche."
                                         : "Für diesen Rezepttyp sind noch keine Behandlungen hinterlegt."
                }
            }
        }
    }
}
