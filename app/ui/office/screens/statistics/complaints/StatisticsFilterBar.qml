import QtQuick
import Halvex

// The selection of the first tab: age group, gender and time range, and the e-mail to the selected
// patients. From 980 wide one row of four equal cells, narrower a column.
Section {
    id: root
    objectName: "statisticsFilterBar"
    property StatisticsViewModel viewModel: null
    property int revision: 0
    // Opens the e-mail to the selection; without it the button stays as it is.
    property var openEmail: null
    padding: 16

    readonly property bool wide: available >= 980
    readonly property real available: width - leftPadding - rightPadding
    readonly property real cellWidth: wide ? (available - 36) / 4 : available
    readonly property int count: revision >= 0 && viewModel ? viewModel.selectionCount() : 0
    // Follows the messaging switch as well as the selection.
    readonly property string hint: revision >= 0 && viewModel ? (viewModel.messagingEnabled, viewModel.emailButtonHint()) : ""

    Flow {
        width: root.available
        spacing: 12
        flow: root.wide ? Flow.LeftToRight : Flow.TopToBottom

        EditableDropDown {
            objectName: "ageGroupDropDown"
            width: root.cellWidth
            icon: 0xE7E9
            placeholder: "Altersgruppe"
            items: root.viewModel ? root.viewModel.ageGroupItems() : []
            itemLabel: item => item ? item.label : ""
            value: root.revision >= 0 && root.viewModel && root.viewModel.selectedAgeGroupSet
                   ? items[root.viewModel.selectedAgeGroup] : null
            changedAction: item => root.viewModel.selectAgeGroupIndex(item.value)
        }
        EditableDropDown {
            objectName: "genderDropDown"
            width: root.cellWidth
            icon: 0xE63D
            placeholder: "Geschlecht"
            items: root.viewModel ? root.viewModel.genderItems() : []
            itemLabel: item => item ? item.label : ""
            value: root.revision >= 0 && root.viewModel && root.viewModel.selectedGenderSet
                   ? items[root.viewModel.selectedGender] : null
            changedAction: item => root.viewModel.selectGenderIndex(item.value)
        }
        EditableDropDown {
            objectName: "timeRangeDropDown"
            width: root.cellWidth
            icon: 0xE916
            placeholder: "Zeitraum"
            items: root.viewModel ? root.viewModel.timeRangeItems() : []
            itemLabel: item => item ? item.label : ""
            value: root.revision >= 0 && root.viewModel && root.viewModel.selectedTimeRangeSet
                   ? items[root.viewModel.selectedTimeRange] : null
            changedAction: item => root.viewModel.selectTimeRangeIndex(item.value)
        }
        ButtonSecondary {
            objectName: "selectionEmailButton"
            width: root.cellWidth
            icon: 0xE158
            label: root.revision >= 0 && root.viewModel ? root.viewModel.emailButtonText(root.cellWidth) : ""
            disabledHint: root.hint
            pressAction: () => { if (typeof root.openEmail === "function") root.openEmail() }
        }
    }
}
