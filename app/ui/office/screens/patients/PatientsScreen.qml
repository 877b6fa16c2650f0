import QtQuick
import Halvex

// The list of all patients of the practice on the full-page frame with the patient picture: the
// portrait list in portrait, the landscape table in the safe area otherwise. Both show the same view
// model, so turning the screen keeps the search and the filters.
SystemUiOverlayThemed {
    id: screen
    objectName: "patientsScreen"
    property string routeName: "PatientsRoute"
    property PatientsViewModel viewModel: PatientsViewModel {}
    // The view model's search text; each change filters the list.
    readonly property TextController searchController: viewModel ? viewModel.searchController : null
    // The landscape table (the screen as `patientsScreen`).
    property Component landscapeList: defaultLandscape
    property Component portraitRow: null
    property Component portraitFilterRow: null
    property Component portraitToolbar: null
    property real topInset: 0
    readonly property bool portrait: width > 0 && height > width

    showBackgroundImage: true
    backgroundImage: "assets/images/background/patient_male.webp"

    Component.onCompleted: if (viewModel) viewModel.attachContext(screen)
    onViewModelChanged: if (viewModel) viewModel.attachContext(screen)
    Component.onDestruction: if (viewModel) viewModel.dispose()

    Loader {
        objectName: "patientsLayout"
        anchors.fill: parent
        sourceComponent: screen.portrait ? portraitLayout : landscapeLayout
    }
    Component {
        id: portraitLayout
        PortraitList {
            viewModel: screen.viewModel
            searchController: screen.searchController
            topInset: screen.topInset
            rowComponent: screen.portraitRow || defaultRowComponent
            filterRowComponent: screen.portraitFilterRow || defaultFilterRowComponent
            toolbarComponent: screen.portraitToolbar || defaultToolbarComponent
        }
    }
    Component {
        id: landscapeLayout
        VamorSafeArea {
            Loader {
                objectName: "patientsLandscape"
                anchors.fill: parent
                sourceComponent: screen.landscapeList
                property var patientsScreen: screen
            }
        }
    }
    Component {
        id: defaultLandscape
        LandscapeList {
            anchors.fill: parent
            anchors.topMargin: screen.topInset + 16
            viewModel: screen.viewModel
            searchController: screen.searchController
        }
    }
}
