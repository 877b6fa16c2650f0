import QtQuick
import Halvex

// "Patientenauswahl": the searchable, filterable, sortable patient table of the picker. A row's tap
// chooses the patient for the mode the picker was opened in; "Patient erstellen" sits beside the
// search field, below the table on screens narrower than 600.
StackedDetailScreen {
    id: screen
    objectName: "patientSelectionScreen"
    property string routeName: "PatientSelectionRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property PatientSelectionViewModel vm: PatientSelectionViewModel {}
    readonly property bool narrow: screenWidth < 600

    viewModel: vm
    Component.onCompleted: {
        if (router) vm.openRoute(router, entryId)
        vm.attachContext(screen)
    }
    Component.onDestruction: vm.dispose()

    detailBuilder: Component {
        SystemUiOverlayThemed {
            showBackgroundImage: true
            backgroundImage: "assets/images/background/patient_male.webp"
            BreadcrumbAnchor {
                anchorId: "patient_selection"
                label: "Patientenauswahl"
                anchors.fill: parent
                Item {
                    id: page
                    objectName: "appointment_null"
                    anchors.fill: parent
                    readonly property var s: screen.vm.state

                    Column {
                        id: top
                        x: 16
                        y: 32
                        width: parent.width - 32
                        spacing: 8
                        Row {
                            id: topRow
                            width: parent.width
                            spacing: 8
                            ButtonIconBack {
                                objectName: "patientSelectionBack"
                                anchors.verticalCenter: parent.verticalCenter
                                color: ThemeHelpers.onPrimary
                                pressAction: function() { screen.vm.back() }
                            }
                            FieldOutlinedSearch {
                                objectName: "patientSelectionSearch"
                                // The picker is there to type a name at once.
                                autofocus: true
                                width: Math.max(0, topRow.width - 48 - 8 - (wideButtons.visible ? wideButtons.width + 8 : 0))
                                anchors.verticalCenter: parent.verticalCenter
                                controller: screen.vm.searchController
                                showFilterButton: true
                                filterAction: function() { screen.vm.toggleFilter() }
                                onSubmitted: screen.vm.submitSearch()
                            }
                            PatientButtons {
                                id: wideButtons
                                visible: !screen.narrow
                                anchors.verticalCenter: parent.verticalCenter
                                createAction: function() { screen.vm.openPatientWizard() }
                            }
                        }
                        PatientsFilterRow {
                            width: parent.width
                            open: !!page.s.showFilter
                            therapists: page.s.therapistChips || []
                            filteredBirthday: !!page.s.filteredBirthday
                            filteredHasNextAppointment: !!page.s.filteredHasNextAppointment
                            selectedTherapistIds: page.s.selectedTherapistIds || []
                            birthdayAction: function(v) { screen.vm.birthdayFilterChange(v) }
                            nextAppointmentAction: function(v) { screen.vm.hasNextAppointmentFilterChange(v) }
                            therapistAction: function(id, v) { screen.vm.toggleTherapistFilter(id, v) }
                        }
                    }
                    PatientTable {
                        id: table
                        x: 16
                        y: top.y + top.height + 8
                        width: parent.width - 32
                        height: Math.max(0, parent.height - y - 16 - (narrowButtons.visible ? narrowButtons.height + 16 : 0))
                        viewModel: screen.vm
                        count: page.s.filteredCount || 0
                        singleTherapist: !!page.s.singleTherapist
                        screenWidth: screen.screenWidth
                        patientList: false
                        emptyMessage: "Keine Patienten gefunden."
                        listTopMargin: 64
                        listBottomMargin: 160
                        sortAction: function(key, ascending) { screen.vm.sortPatients(key, ascending) }
                        tapAction: function(index) { screen.vm.choosePatient(index) }
                    }
                    PatientButtons {
                        id: narrowButtons
                        objectName: "patientButtonsBelow"
                        visible: screen.narrow
                        x: 16
                        y: table.y + table.height + 16
                        createAction: function() { screen.vm.openPatientWizard() }
                    }
                }
            }
        }
    }
}
