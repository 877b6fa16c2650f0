import QtQuick
import Halvex

// The working time on the therapist's page: the weekly plan, or in a practice that plans by roster the
// roster section; both read the page's view model.
Item {
    id: root
    objectName: "workingTimeBody"

    property TherapistDetailViewModel viewModel: null
    property color primaryColor: ThemeHelpers.primaryColor
    property color secondaryColor: ThemeHelpers.secondaryColor

    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    height: implicitHeight

    Loader {
        id: loader
        width: parent.width
        sourceComponent: root.viewModel && root.viewModel.rosterMode ? rosterSection : hoursSection
    }
    Component {
        id: hoursSection
        WorkingHoursSection {
            width: loader.width
            primaryColor: root.primaryColor
            secondaryColor: root.secondaryColor
            showWeekends: root.viewModel ? root.viewModel.showWeekends : false
            canEdit: root.viewModel ? root.viewModel.canManageThisTherapist : false
            therapist: root.viewModel ? root.viewModel.workingTime : ({})
            baseAction: () => root.viewModel.workingHoursBase()
            saveAction: (rotationWeeks, hoursByWeek, base) => root.viewModel.saveWorkingHours(rotationWeeks, hoursByWeek, base)
        }
    }
    Component {
        id: rosterSection
        ShiftScheduleSection {
            width: loader.width
            primaryColor: root.primaryColor
            secondaryColor: root.secondaryColor
            therapist: root.viewModel ? root.viewModel.workingTime : ({})
            openAction: () => root.viewModel.openShiftSchedule()
        }
    }
}
