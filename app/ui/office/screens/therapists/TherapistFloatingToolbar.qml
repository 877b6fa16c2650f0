import QtQuick
import Halvex

// The portrait toolbar: the search field (no filter button), "Therapeut erstellen" for a person who may
// create therapists, and the help button.
ToolbarFloatingSearchAdd {
    id: root
    objectName: "therapistFloatingToolbar"
    property TherapistsViewModel viewModel: null

    controller: viewModel.search
    heroTag: "therapist_null"
    addLabel: "Therapeut erstellen"
    addAction: viewModel.canCreateTherapists ? () => viewModel.createTherapist() : null
    showHelpButton: true
    helpButton: Component { HelpButton {} }
}
