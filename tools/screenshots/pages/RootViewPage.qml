import QtQuick
import Halvex

// The window as the program shows it: the caption bar over the root view, which is built once the
// fixture is set (ready).
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property bool ready: false
    readonly property Item app: rebirth.item ? rebirth.item.item : null

    Loader {
        id: rebirth
        anchors.fill: parent
        active: page.ready
        focus: true
        sourceComponent: AppRebirth { child: Component { MovariApp {} } }
    }

    WindowCaptionBar {
        id: caption
        anchors { right: parent.right; top: parent.top }
    }

    ToastOverlay {}
}
