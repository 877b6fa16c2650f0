import QtQuick
import Halvex
import QtQuick.Layouts

// The filled primary button. Without pressAction it is disabled; with a disabledHint it is disabled
// and explains itself. alignEnd places it at the end of a full-width row.
Item {
    id: root
    property string label: ""
    property var pressAction: null
    property bool alignEnd: false
    property color backgroundColor: ThemeHelpers.primaryColor
    property color foregroundColor: ThemeHelpers.onPrimary
    property int icon: 0
    property bool iconRounded: false
    property bool compact: false
    property string disabledHint: ""
    // The button is at least this wide (a column of buttons of one width).
    property real minimumWidth: 64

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
        width: implicitWidth
        height: implicitHeight
        anchors.right: root.alignEnd ? parent.right : undefined
        anchors.left: root.alignEnd ? undefined : parent.left

        ButtonSurface {
            id: surface
            label: root.label
            icon: root.icon
            iconRounded: root.iconRounded
            interactive: root.interactive
            labelStyle: root.compact ? ThemeHelpers.titleSmall : ThemeHelpers.titleMedium
            iconSize: root.compact ? 18 : 24
            gap: root.compact ? 4 : 8
            horizontalPadding: root.compact ? 16 : 20
            verticalPadding: root.compact ? 8 : 12
            minimumHeight: root.compact ? 32 : 40
            minimumWidth: root.minimumWidth
            fill: root.interactive ? root.backgroundColor : ThemeHelpers.withAlpha(root.backgroundColor, 0.72 * root.backgroundColor.a)
            foreground: root.interactive ? root.foregroundColor : ThemeHelpers.withAlpha(root.foregroundColor, 0.92 * root.foregroundColor.a)
            onActivated: if (root.interactive) root.pressAction()
        }
    }
}
