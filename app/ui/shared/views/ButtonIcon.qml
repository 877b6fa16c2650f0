import QtQuick
import Halvex

// A plain icon button; without pressAction it is disabled and shows no click cursor.
Item {
    id: root
    required property int icon
    property var pressAction: null
    property color color: ThemeHelpers.onSecondary
    property bool mirrored: false
    // The rounded style of the icon font.
    property bool rounded: false

    readonly property bool interactive: typeof pressAction === "function"
    readonly property bool hovered: mouse.containsMouse

    // Reached by Tab while interactive; Space and Enter then tap it.
    activeFocusOnTab: interactive
    readonly property bool takesEnterKey: true
    Keys.onPressed: event => {
        if (root.interactive && focusMark.isActivationKey(event)) {
            event.accepted = true
            root.pressAction()
        }
    }

    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: !root.interactive ? "transparent"
               : mouse.pressed ? ThemeHelpers.withAlpha(root.color, 0.12)
               : mouse.containsMouse ? ThemeHelpers.withAlpha(root.color, 0.08) : "transparent"
    }
    Icon {
        anchors.centerIn: parent
        codePoint: root.icon
        rounded: root.rounded
        size: 24
        color: root.color
        opacity: root.interactive ? 1 : 0.38
        transform: Scale { xScale: root.mirrored ? -1 : 1; origin.x: 12 }
    }
    FocusMark {
        id: focusMark
        ink: root.color
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.interactive
        cursorShape: root.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.pressAction()
    }
}
