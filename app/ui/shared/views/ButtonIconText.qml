import QtQuick
import Halvex

// A text button with a leading icon, in the theme's onSecondary colour.
Item {
    id: root
    required property int icon
    property string label: ""
    property var pressAction: null
    readonly property bool interactive: typeof pressAction === "function"

    implicitWidth: surface.implicitWidth
    implicitHeight: surface.implicitHeight

    ButtonSurface {
        id: surface
        anchors.fill: parent
        label: root.label
        icon: root.icon
        iconSize: 18
        horizontalPadding: 12
        verticalPadding: 8
        labelStyle: ThemeHelpers.titleMedium
        foreground: root.interactive ? ThemeHelpers.onSecondary : ThemeHelpers.withAlpha(ThemeHelpers.onSecondary, 0.5)
        interactive: root.interactive
        onActivated: root.pressAction()
    }
}
