import QtQuick
import Halvex
import QtQuick.Layouts

// The outlined button: a border in the accent colour (white at 0.25 without one), the accent
// (or the theme's secondary colour) while pressed and half of it while hovered.
Item {
    id: root
    property string label: ""
    property var pressAction: null
    property bool alignEnd: false
    property int icon: 0
    property bool compact: false
    property string disabledHint: ""
    // The button is at least this wide (a column of buttons of one width).
    property real minimumWidth: 64
    property color accentColor: "transparent"
    property color textColor: ThemeHelpers.onPrimary

    readonly property bool hasAccent: accentColor.a > 0
    readonly property color tint: hasAccent ? accentColor : ThemeHelpers.secondaryColor
    readonly property bool interactive: typeof pressAction === "function" && disabledHint === ""
    readonly property alias surface: surface
    readonly property alias hintWrapper: hint

    implicitWidth: hint.implicitWidth
    implicitHeight: hint.implicitHeight
    Layout.fillWidth: alignEnd

    ButtonDisabledHint {
        id: hint
        active: root.disabledHint !== ""
        hint: root.disabledHint
        width: Math.min(implicitWidth, root.width > 0 ? root.width : implicitWidth)
        height: implicitHeight
        anchors.right: root.alignEnd ? parent.right : undefined
        anchors.left: root.alignEnd ? undefined : parent.left

        ButtonSurface {
            id: surface
            label: root.label
            icon: root.icon
            interactive: root.interactive
            shrinkLabel: true
            labelStyle: root.compact ? ThemeHelpers.titleSmall : ThemeHelpers.titleMedium
            iconSize: root.compact ? 18 : 24
            gap: root.compact ? 4 : 8
            horizontalPadding: root.compact ? 16 : 20
            verticalPadding: root.compact ? 8 : 12
            minimumHeight: root.compact ? 32 : 40
            minimumWidth: root.minimumWidth
            fill: "transparent"
            foreground: root.interactive ? root.textColor : ThemeHelpers.withAlpha(root.textColor, 0.6)
            borderWidth: 1
            borderColor: root.hasAccent ? root.accentColor : ThemeHelpers.withAlpha("white", 0.25)
            pressTint: root.tint
            hoverTint: ThemeHelpers.withAlpha(root.tint, 0.5)
            onActivated: if (root.interactive) root.pressAction()
        }
    }
}
