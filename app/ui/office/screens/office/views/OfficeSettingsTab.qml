import QtQuick
import Halvex

// The settings tab: the practice, questionnaire-PIN, calendar and appointment cards in two columns from
// a width of 900 inside the insets (practice and PIN on the left, calendar and appointments on the
// right), in one column below it; under them the way to the GKV master-data import.
Flickable {
    id: root
    objectName: "officeSettingsTab"

    property OfficeViewModel viewModel: null
    // Changes with every state change of the view model: the cards read again.
    property int revision: 0

    readonly property var values: revision >= 0 && viewModel ? viewModel.state.settings : ({})
    readonly property real available: Math.max(0, width - 32)
    readonly property bool twoColumns: available >= 900
    readonly property real columnWidth: twoColumns ? (available - 16) / 2 : available

    function select(setting, value) { if (viewModel) viewModel.selectSetting(setting, value) }
    function submitFee(field, text) { return viewModel ? viewModel.submitFee(field, text) : false }

    contentHeight: body.height + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: body
        x: 16
        y: 16
        width: root.available
        spacing: 16

        Flow {
            objectName: "settingsColumns"
            width: parent.width
            spacing: 16
            Column {
                objectName: "settingsLeftColumn"
                width: root.columnWidth
                spacing: 16
                PracticeSettingsSection {
                    width: parent.width
                    values: root.values
                    selectAction: (s, v) => root.select(s, v)
                    submitFeeAction: (f, t) => root.submitFee(f, t)
                }
                QuestionnairePinSection {
                    width: parent.width
                    hasPin: root.viewModel ? root.viewModel.hasQuestionnairePin : false
                    isAdmin: root.viewModel ? root.viewModel.isAdmin : false
                    setPinAction: () => { if (root.viewModel) root.viewModel.setQuestionnairePin() }
                }
            }
            Column {
                objectName: "settingsRightColumn"
                width: root.columnWidth
                spacing: 16
                CalendarSettingsSection {
                    width: parent.width
                    values: root.values
                    selectAction: (s, v) => root.select(s, v)
                }
                AppointmentSettingsSection {
                    width: parent.width
                    values: root.values
                    selectAction: (s, v) => root.select(s, v)
                }
            }
        }

        Section {
            objectName: "gkvImportCard"
            width: parent.width
            visible: gkvImport.allowed
            title: "GKV-Stammdaten"
            icon: 0xF09B
            padding: 16
            GkvImportSettingsEntry {
                id: gkvImport
                width: parent.width
            }
        }
    }
}
