import QtQuick
import Halvex

// The patient list in portrait: a table card with the columns "Name" and, unless the practice has a
// single therapist, "Therapeut"; one row per shown patient, or the empty-list message; the filter row
// and the search toolbar float at the bottom. The list scrolls its last row above the toolbar, whose
// height is measured after each layout.
Item {
    id: root
    objectName: "patientsPortraitList"

    property PatientsViewModel viewModel: null
    required property TextController searchController
    // The parts the list places: a row (with `index`, `row` and `singleTherapist`), the filter row and the
    // toolbar (each with `portraitList` set to this item).
    property Component rowComponent: defaultRow
    property Component filterRowComponent: defaultFilterRow
    property Component toolbarComponent: defaultToolbar
    readonly property Component defaultRowComponent: defaultRow
    readonly property Component defaultFilterRowComponent: defaultFilterRow
    readonly property Component defaultToolbarComponent: defaultToolbar
    property real topInset: 0
    // The bottom toolbar block's measured height.
    property real toolbarHeight: 0

    readonly property var s: viewModel ? viewModel.state : ({})
    readonly property bool singleTherapist: !!s.singleTherapist
    readonly property int shownCount: s.filteredCount || 0
    readonly property string emptyMessage: (s.allCount || 0) === 0 ? "Noch keine Patienten vorhanden."
                                                                     : "Keine passenden Patienten gefunden."

    function remeasureToolbar() {
        if (bottomBlock.height !== toolbarHeight) toolbarHeight = bottomBlock.height
    }

    ShrinkableTableSection {
        id: tableSection
        objectName: "patientsTableSection"
        anchors.fill: parent
        anchors.topMargin: root.topInset + 16
        table: Component {
            Item {
                implicitHeight: tableSection.height
                ListView {
                    id: list
                    objectName: "patientsList"
                    anchors.fill: parent
                    visible: root.shownCount > 0
                    clip: true
                    topMargin: 66
                    bottomMargin: root.toolbarHeight + 16
                    model: root.shownCount
                    delegate: Column {
                        id: rowItem
                        required property int index
                        width: ListView.view.width
                        Loader {
                            width: parent.width
                            sourceComponent: root.rowComponent
                            property int index: rowItem.index
                            // read again with each new state
                            property var row: root.s && root.viewModel ? root.viewModel.rowAt(rowItem.index) : ({})
                            property bool singleTherapist: root.singleTherapist
                            property var portraitList: root
                        }
                        TableRowDivider { visible: rowItem.index < root.shownCount - 1 }
                    }
                }
                TextEmptyList {
                    objectName: "patientsEmptyMessage"
                    visible: root.shownCount === 0
                    y: 66 + Math.max(0, (parent.height - 66 - root.toolbarHeight - height) / 2)
                    width: parent.width
                    message: root.emptyMessage
                    color: ThemeHelpers.onPrimary
                    icon: Icons.Person
                }
                TableHeader {
                    objectName: "patientsTableHeader"
                    width: parent.width
                    columns: root.singleTherapist
                             ? [{ title: "Name", weight: 2 }]
                             : [{ title: "Name", weight: 2 }, { title: "Therapeut", weight: 1 }]
                }
            }
        }
    }

    Column {
        id: bottomBlock
        objectName: "patientsBottomBlock"
        anchors.bottom: parent.bottom
        width: parent.width
        onHeightChanged: Qt.callLater(root.remeasureToolbar)
        Component.onCompleted: Qt.callLater(root.remeasureToolbar)
        Loader {
            objectName: "patientsFilterRow"
            width: parent.width
            active: !!root.s.showFilter
            visible: active
            sourceComponent: root.filterRowComponent
            property var portraitList: root
        }
        Loader {
            objectName: "patientsToolbar"
            width: parent.width
            sourceComponent: root.toolbarComponent
            property var portraitList: root
        }
    }

    Component {
        id: defaultRow
        PatientPortraitListItem {
            width: parent ? parent.width : 0
            row: parent ? parent.row : ({})
            index: parent ? parent.index : 0
            singleTherapist: parent ? parent.singleTherapist : false
            tapAction: function(i) { root.viewModel.openPatient(i) }
        }
    }
    Component {
        id: defaultFilterRow
        Item {
            width: parent ? parent.width : 0
            implicitHeight: filterRow.height
            height: implicitHeight
            PatientsFilterRow {
                id: filterRow
                x: 16
                width: parent.width - 32
                open: true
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
    }
    Component {
        id: defaultToolbar
        PatientsFloatingToolbar {
            controller: root.searchController
            filterAction: function() { root.viewModel.toggleFilter() }
            hasRows: root.shownCount > 0
            loaded: root.viewModel ? root.viewModel.loaded : false
            createAction: function() { root.viewModel.createPatient() }
        }
    }
}
