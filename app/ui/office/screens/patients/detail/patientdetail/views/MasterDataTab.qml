import QtQuick
import Halvex

// The tab "Stammdaten": the completeness banner, the review of the patient's proposed changes and,
// below them, the sections in a masonry grid of one, two or three columns (700 and 1100 logical pixels
// of width). The edit fields carry a tabOrder; Tab and Shift+Tab walk them by that number across the
// columns. validate() checks every visible field.
FocusScope {
    id: root
    objectName: "masterDataTab"
    property PatientDetailPage model: null
    readonly property var f: model ? model.form : ({})
    readonly property bool stored: !!f.stored
    readonly property bool editing: model ? model.editing : false
    readonly property bool highlight: model ? model.highlight : false
    readonly property int columns: width >= 1100 ? 3 : width >= 700 ? 2 : 1
    readonly property alias grid: grid

    implicitHeight: content.height
    height: content.height

    TabOrderChain {
        id: tabChain
        scope: grid
    }

    onModelChanged: if (model) model.linkAnamnesis(anamnese.sectionModel)
    Component.onCompleted: if (model) model.linkAnamnesis(anamnese.sectionModel)

    function validate() {
        let ok = true
        for (const s of [person, address, additional])
            if (typeof s.validate === "function" && !s.validate()) ok = false
        return ok
    }

    Column {
        id: content
        width: root.width
        spacing: 0

        ProfileCompletenessBanner {
            objectName: "completenessBanner"
            width: parent.width
            visible: root.stored
            model: root.model
        }

        ProposalReviewSection {
            id: proposals
            objectName: "proposalReview"
            width: parent.width
            visible: root.stored
            viewModel: root.model ? root.model.viewModel : null
        }

        SectionMasonry {
            id: grid
            objectName: "sectionGrid"
            width: parent.width
            columns: root.columns
            // While editing, a field's message lengthens its card without moving cards between columns.
            keepColumns: root.editing

            PersonSection { id: person; objectName: "personSection"; model: root.model }
            AddressSection { id: address; objectName: "addressSection"; model: root.model }
            AppointmentSection { objectName: "appointmentSection"; model: root.model }
            AdditionalSection { id: additional; objectName: "additionalSection"; model: root.model }
            ConsentSection {
                objectName: "consentSection"
                visible: root.stored
                consents: root.f.consents || []
                attention: !!root.f.consentAttention
                pendingCount: root.f.consentPending || 0
                openQuestionnaireAction: () => root.model.openQuestionnaire()
                qrCodeAction: () => root.model.showFormQrCode(root)
            }
            ReferralListSection {
                objectName: "referralSection"
                visible: (root.f.referrals || []).length > 0
                model: root.model
            }
            AnamneseSection {
                id: anamnese
                objectName: "anamneseSection"
                visible: root.stored
                dataText: root.model ? root.model.anamnesisText : ""
                managed: true
                editMode: root.editing
                enterEditAction: () => root.model.edit()
                openQuestionnaireAction: () => root.model.openQuestionnaire()
                qrCodeAction: () => root.model.showFormQrCode(root)
                showQuestionnaireActions: true
            }
            PreferencesSection { objectName: "preferencesSection"; visible: root.stored; model: root.model }
            NotesSection { objectName: "notesSection"; model: root.model }
            AdminSection {
                objectName: "adminSection"
                visible: root.stored && !!root.f.showAdmin
                model: root.model
            }
        }
    }
}
