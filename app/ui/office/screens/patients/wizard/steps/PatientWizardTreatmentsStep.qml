import QtQuick
import Halvex

// Step "treatments": one search for all drafts, then per draft the treatments of its therapy type.
WizardStepShell {
    id: root
    objectName: "patientWizardTreatmentsStep"
    property PatientWizardViewModel viewModel: null
    // Rebuilt only when a draft's choices change, so that typing keeps the field and its focus.
    property var drafts: []
    function refresh() {
        const d = viewModel ? viewModel.drafts : []
        if (JSON.stringify(d) !== JSON.stringify(drafts)) drafts = d
    }
    onViewModelChanged: refresh()
    Connections {
        target: root.viewModel
        function onStateChanged() { root.refresh() }
    }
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
            model: root.drafts
            Column {
                id: block
                required property var modelData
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
