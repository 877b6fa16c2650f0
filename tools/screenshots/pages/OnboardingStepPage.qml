import QtQuick
import Halvex

// The first-run wizard over a view model the picture's set-up prepares (moved to its step, with its state).
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property OnboardingViewModel wizard: null
    Loader {
        anchors.fill: parent
        active: page.wizard !== null
        sourceComponent: OnboardingScreen { viewModel: page.wizard }
    }
    DialogLayer {}
}
