import QtQuick
import Halvex

// The main shell with fixture data; the fixture setup installs its sources and sets `ready`.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property bool ready: false
    readonly property Item shell: loader.item
    Loader {
        id: loader
        anchors.fill: parent
        active: page.ready
        sourceComponent: MainScaffold {}
    }
    DialogLayer {}
}
