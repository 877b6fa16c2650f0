import QtQuick
import Halvex

// The drawing of the application's buttons: a fully rounded surface with an optional leading
// icon or view and a one-line label, hover and press tints and the click cursor while interactive.
Item {
    id: root
    property string label: ""
    property int icon: 0
    property bool iconRounded: false
    property Component leading: null
    property real iconSize: 24
    property real gap: 8
    property real horizontalPadding: 20
    property real verticalPadding: 12
    property var labelStyle: ThemeHelpers.titleMedium
    property color fill: "transparent"
    property color foreground: ThemeHelpers.onPrimary
    property color borderColor: "transparent"
    property real borderWidth: 0
    property color hoverTint: ThemeHelpers.withAlpha(foreground, 0.08)
    property color pressTint: ThemeHelpers.withAlpha(foreground, 0.12)
    property bool interactive: true
    // The label may shrink (with an ellipsis) when the width is short.
    property bool shrinkLabel: false
    property real minimumWidth: 64
    property real minimumHeight: 40

    readonly property bool hovered: mouse.containsMouse
    readonly property bool pressed: mouse.pressed
    readonly property alias labelItem: labelText
    signal activated()

    readonly property real leadWidth: (leadingLoader.active ? leadingLoader.width : (root.icon > 0 ? root.iconSize : 0))
    readonly property real leadGap: (leadingLoader.active || root.icon > 0) && root.label !== "" ? root.gap : 0

    // Reached by Tab while interactive; Space and Enter then tap it. The wizard's Enter leaves it be.
    activeFocusOnTab: interactive
    readonly property bool takesEnterKey: true
    Keys.onPressed: event => {
        if (root.interactive && focusMark.isActivationKey(event)) {
            event.accepted = true
            root.activated()
        }
    }

    implicitWidth: Math.max(minimumWidth, leadWidth + leadGap + labelText.implicitWidth + 2 * horizontalPadding)
    implicitHeight: Math.max(minimumHeight, Math.max(labelText.implicitHeight, leadingLoader.active ? leadingLoader.height : (root.icon > 0 ? root.iconSize : 0)) + 2 * verticalPadding)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.fill
        border.color: root.borderColor
        border.width: root.borderWidth
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: !root.interactive ? "transparent" : root.pressed ? root.pressTint : root.hovered ? root.hoverTint : "transparent"
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: root.leadGap
        Loader {
            id: leadingLoader
            active: root.leading !== null
            sourceComponent: root.leading
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            visible: !leadingLoader.active && root.icon > 0
            codePoint: root.icon
            rounded: root.iconRounded
            size: root.iconSize
            color: root.foreground
            anchors.verticalCenter: parent.verticalCenter
        }
        ThemedText {
            id: labelText
            visible: root.label !== ""
            text: root.label
            textStyle: root.labelStyle
            color: root.foreground
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            width: root.shrinkLabel ? Math.min(implicitWidth, Math.max(0, root.width - 2 * root.horizontalPadding - root.leadWidth - root.leadGap)) : implicitWidth
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    FocusMark {
        id: focusMark
        ink: root.foreground
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.interactive
        cursorShape: root.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.activated()
    }
}
