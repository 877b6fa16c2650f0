import QtQuick
import Halvex

// The therapists tab: the practice's therapists as cards with the search over names and treatments.
// Landscape: the control bar with the filter row above the card grid; portrait: the compact cards
// scrolled from the bottom above the floating toolbar.
SystemUiOverlayThemed {
    id: screen
    objectName: "therapistsScreen"
    property string routeName: "TherapistsRoute"
    property TherapistsViewModel viewModel: TherapistsViewModel {}
    property bool portrait: width > 0 && height > width

    // Counts the state changes and the changes of the scheduling mode; the cards read again on it.
    property int revision: 0
    readonly property var s: revision >= 0 && viewModel ? viewModel.state : ({})
    readonly property bool loaded: s.loaded === true
    readonly property var shownIds: s.filteredIds || []
    readonly property string emptyMessage: (s.allCount || 0) === 0 ? "Noch keine Therapeuten vorhanden."
                                                                   : "Keine passenden Therapeuten gefunden."

    showBackgroundImage: true
    backgroundImage: "assets/images/background/therapist_male.webp"

    Connections {
        target: screen.viewModel
        function onStateChanged() { screen.revision++ }
        function onSchedulingModeChanged() { screen.revision++ }
    }
    Component.onCompleted: if (viewModel) viewModel.attachContext(screen)
    onViewModelChanged: {
        if (viewModel) viewModel.attachContext(screen)
        revision++
    }
    Component.onDestruction: if (viewModel) viewModel.dispose()

    Loader {
        id: controls
        objectName: "therapistsControls"
        active: !screen.portrait && screen.viewModel !== null
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 16; rightMargin: 16 }
        height: active && item ? item.implicitHeight : 0
        sourceComponent: TherapistsControlBar {
            viewModel: screen.viewModel
            s: screen.s
        }
    }

    Item {
        id: body
        objectName: "therapistsBody"
        anchors {
            left: parent.left
            right: parent.right
            top: controls.bottom
            bottom: screen.portrait ? toolbar.top : parent.bottom
        }

        ProgressRing {
            objectName: "therapistsLoading"
            visible: !screen.loaded
            anchors.centerIn: parent
        }
        TextEmptyList {
            objectName: "therapistsEmpty"
            visible: screen.loaded && screen.shownIds.length === 0
            anchors.centerIn: parent
            width: parent.width
            message: screen.emptyMessage
            icon: Icons.Person
            color: ThemeHelpers.onPrimary
        }
        Flickable {
            id: scroller
            objectName: "therapistsScroller"
            visible: screen.loaded && screen.shownIds.length > 0
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: Math.max(height, list.implicitHeight + 32)
            boundsBehavior: Flickable.StopAtBounds
            // Portrait scrolls in reverse: it starts at the end, short content sits at the bottom, and a
            // list that changes while the end is shown keeps showing it.
            readonly property bool reversed: screen.portrait
            property bool atEnd: true
            function keepEnd() { if (reversed && atEnd) contentY = Math.max(0, contentHeight - height) }
            onContentHeightChanged: keepEnd()
            onHeightChanged: keepEnd()
            onReversedChanged: { atEnd = true; keepEnd() }
            onMovementEnded: atEnd = contentY >= contentHeight - height - 1
            Component.onCompleted: keepEnd()

            ResponsiveTherapistList {
                id: list
                x: 16
                y: scroller.reversed ? scroller.contentHeight - implicitHeight - 16 : 16
                width: scroller.width - 32
                viewModel: screen.viewModel
                portrait: screen.portrait
                revision: screen.revision
                ids: screen.shownIds
            }
        }
    }

    Loader {
        id: toolbar
        objectName: "therapistsToolbar"
        active: screen.portrait && screen.viewModel !== null
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: active && item ? item.implicitHeight : 0
        sourceComponent: TherapistFloatingToolbar {
            viewModel: screen.viewModel
            screenWidth: screen.width
        }
    }
}
