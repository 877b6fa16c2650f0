import QtQuick
import Halvex

// A small filled button with an icon in onPrimary and the label in bodyMedium.
Item {
    id: root
    required property int icon
    property string label: ""
    property color backgroundColor: ThemeHelpers.secondaryColor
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
        gap: 6
        horizontalPadding: 12
        verticalPadding: 6
        minimumHeight: 32
        labelStyle: ThemeHelpers.bodyMedium
        fill: root.interactive ? root.backgroundColor : ThemeHelpers.withAlpha(root.backgroundColor, 0.72)
        foreground: ThemeHelpers.onPrimary
        interactive: root.interactive
        onActivated: root.pressAction()
    }
}
