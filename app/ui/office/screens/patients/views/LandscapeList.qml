import QtQuick
import Halvex

// The patient list in landscape, 16 px in from both sides: the control bar, the filter row (closed by
// its close button) and the patient table.
Item {
    id: root
    objectName: "patientsLandscapeList"
    property PatientsViewModel viewModel: null
    required property TextController searchController
    property real screenWidth: Window.width > 0 ? Window.width : width
    property real bottomInset: 0

    readonly property var s: viewModel ? viewModel.state : ({})
    readonly property bool loaded: viewModel ? viewModel.loaded : false
    readonly property int shownCount: s.filteredCount || 0

    Column {
        id: top
        x: 16
        width: parent.width - 32
        PatientControlBar {
            controller: root.searchController
            filterAction: function() { root.viewModel.toggleFilter() }
            hasRows: root.shownCount > 0
            loaded: root.loaded
            createAction: function() { root.viewModel.createPatient() }
        }
        PatientsFilterRow {
            open: !!root.s.showFilter
            therapists: root.s.therapistChips || []
            filteredBirthday: !!root.s.filteredBirthday
            filteredHasNextAppointment: !!root.s.filteredHasNextAppointment
            selectedTherapistIds: root.s.selectedTherapistIds || []
            birthdayAction: function(v) { root.viewModel.birthdayFilterChange(v) }
            nextAppointmentAction: function(v) { root.viewModel.hasNextAppointmentFilterChange(v) }
            therapistAction: function(id, v) { root.viewModel.toggleTherapistFilter(id, v) }
            closeAction: function() { root.viewModel.toggleFilter() }
        }
    }
    PatientTable {
        x: 16
        y: top.height
        width: parent.width - 32
        height: parent.height - top.height
        viewModel: root.viewModel
        count: root.shownCount
        singleTherapist: !!root.s.singleTherapist
        screenWidth: root.screenWidth
        emptyMessage: (root.s.allCount || 0) === 0 ? "Noch keine Patienten vorhanden." : "Keine passenden Patienten gefunden."
        listBottomMargin: root.bottomInset + 8
        sortAction: function(key, ascending) { root.viewModel.sortPatients(key, ascending) }
        tapAction: function(index) { root.viewModel.openPatient(index) }
    }
}
