import QtQuick
import Halvex

// The new-patient wizard over the whole window, once its view model is given.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property QtObject wizard: null
    readonly property Item screen: loader.item
    Loader {
        id: loader
        anchors.fill: parent
        active: page.wizard !== null
        sourceComponent: PatientWizardScreen { viewModel: page.wizard }
    }
}
