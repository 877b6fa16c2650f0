import QtQuick
import Halvex

// The filled secondary button; a leading view (Component) or else the icon stands before the label.
Item {
    id: root
    property string label: ""
    property var pressAction: null
    property string disabledHint: ""
    property int icon: 0
    property Component leading: null
    property color backgroundColor: ThemeHelpers.secondaryColor

    readonly property bool interactive: typeof pressAction === "function" && disabledHint === ""
    readonly property alias surface: surface
    readonly property alias hintWrapper: hint

    implicitWidth: hint.implicitWidth
    implicitHeight: hint.implicitHeight

    ButtonDisabledHint {
        id: hint
        active: root.disabledHint !== ""
        hint: root.disabledHint
        width: implicitWidth
        height: implicitHeight

        ButtonSurface {
            id: surface
            label: root.label
            icon: root.icon
            leading: root.leading
            interactive: root.interactive
            labelStyle: ThemeHelpers.titleMedium
            fill: root.interactive ? root.backgroundColor : ThemeHelpers.withAlpha(root.backgroundColor, 0.72)
            foreground: root.interactive ? ThemeHelpers.onPrimary : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.92)
            onActivated: if (root.interactive) root.pressAction()
        }
    }
}
