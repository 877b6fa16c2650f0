import QtQuick
import Halvex

// The landscape control bar: the search field with its filter button, "Therapeut erstellen" for a person
// who may create therapists, and below them the filter row with the chip "Inaktive anzeigen".
Column {
    id: root
    objectName: "therapistsControlBar"
    property TherapistsViewModel viewModel: null
    property var s: ({})

    spacing: 0
    SectionFilterEntry {
        id: inactiveEntry
        label: "Inaktive anzeigen"
        color: "#008EA8"
        selected: root.s.showInactive === true
        selectedAction: value => root.viewModel.setShowInactive(value)
    }
    ControlBarSearchAdd {
        objectName: "therapistsSearchBar"
        width: root.width
        controller: root.viewModel.search
        heroTag: "therapist_null"
        addLabel: "Therapeut erstellen"
        addAction: root.viewModel.canCreateTherapists ? () => root.viewModel.createTherapist() : null
        filterAction: () => root.viewModel.toggleFilterRow()
    }
    SectionFilterRow {
        objectName: "therapistsFilterRow"
        width: root.width
        open: root.s.showFilterRow === true
        title: "Sektionen:"
        entries: [inactiveEntry]
        closeAction: () => root.viewModel.toggleFilterRow()
    }
}
